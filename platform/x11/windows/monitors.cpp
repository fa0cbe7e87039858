// The monitors of the virtual screen. The full-screen run's window spans the
// whole X screen and shows the picture on each of its RandR monitors itself
// (full_screen_monitors.h), so no monitor is left for the shell to cover:
// the X screen is the one monitor there is, the primary, at 0,0, its work
// area all of it.
#include <windows.h>

#include <X11/Xlib.h>

#include "x_display.h"

static const HMONITOR THE_X_SCREEN = reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(1));

// False when there is no display, and so no monitor.
static bool x_screen_area(RECT *area)
{
    Display *display = x_open_display();
    if (display == nullptr)
        return false;
    const int screen = DefaultScreen(display);
    *area = RECT{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    return true;
}

static bool contains(const RECT &area, POINT point)
{
    return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

BOOL WINAPI EnumDisplayMonitors(HDC dc, const RECT *clip, MONITORENUMPROC callback, LPARAM data)
{
    // Monitors of the virtual screen only: no device context is offered.
    if (dc != NULL || callback == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT area;
    if (!x_screen_area(&area))
        return FALSE;
    if (clip != nullptr) {
        area = RECT{clip->left > area.left ? clip->left : area.left, clip->top > area.top ? clip->top : area.top,
                    clip->right < area.right ? clip->right : area.right,
                    clip->bottom < area.bottom ? clip->bottom : area.bottom};
        if (area.left >= area.right || area.top >= area.bottom)
            return TRUE;
    }
    callback(THE_X_SCREEN, NULL, &area, data);
    return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags)
{
    RECT area;
    if (!x_screen_area(&area))
        return NULL;
    if (flags == MONITOR_DEFAULTTONULL && !contains(area, point))
        return NULL;
    return THE_X_SCREEN;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    RECT area;
    if (monitor != THE_X_SCREEN || info == NULL || info->cbSize < sizeof(MONITORINFO) || !x_screen_area(&area)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = area;
    info->rcWork = area;
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}
