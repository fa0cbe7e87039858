/*
 * Finds the rectangle in which a box without an owner is centred. The whole screen is stored first
 * and replaced only when a usable monitor turns up, so every early return leaves a valid area.
 */
#include "primary_monitor.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

static bool has_randr_monitors(Display *display)
{
    int event_base, error_base, major, minor;
    return XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

void primary_monitor_area(const x_session *session, int *x, int *y, int *width, int *height)
{
    *x = 0;
    *y = 0;
    *width = session->screen_width;
    *height = session->screen_height;
    if (!has_randr_monitors(session->display))
        return;
    int count = 0;
    XRRMonitorInfo *info = XRRGetMonitors(session->display, session->root, True, &count);
    if (info == nullptr)
        return;
    const XRRMonitorInfo *chosen = nullptr;
    // The first monitor is taken provisionally and gives way to the first primary one: of A, B
    // (primary) and C, first A is chosen, then B.
    for (int index = 0; index < count; index++)
        if (chosen == nullptr || (info[index].primary && !chosen->primary))
            chosen = &info[index];
    if (chosen != nullptr) {
        // On a screen 3000 wide, a monitor at 1920 with width 1920 is clipped to 1920..3000, so
        // 1080 wide. One wholly outside leaves the full screen standing.
        const int left = std::max(chosen->x, 0), top = std::max(chosen->y, 0);
        const int right = std::min(chosen->x + chosen->width, session->screen_width);
        const int bottom = std::min(chosen->y + chosen->height, session->screen_height);
        if (right > left && bottom > top) {
            *x = left;
            *y = top;
            *width = right - left;
            *height = bottom - top;
        }
    }
    XRRFreeMonitors(info);
}
