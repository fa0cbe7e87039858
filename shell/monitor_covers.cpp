#include "monitor_covers.h"

#define COVER_CLASS "sscover"
// More monitors than this are left uncovered.
#define MAX_MONITOR_COVERS 16

static HWND covers[MAX_MONITOR_COVERS];
static int cover_count = 0;

// A run happens once per process, but a class of ours already there will do.
static bool register_cover_class(HINSTANCE instance)
{
    WNDCLASSA window_class;
    window_class.style = 0;
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = NULL;
    window_class.hCursor = NULL;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszMenuName = NULL;
    window_class.lpszClassName = COVER_CLASS;
    return RegisterClassA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

struct cover_search {
    HINSTANCE instance;
    HMONITOR saver_monitor;
    bool class_registered;  // once a monitor needs a cover
};

static BOOL CALLBACK cover_monitor(HMONITOR monitor, HDC dc, LPRECT area, LPARAM data)
{
    (void)dc;
    (void)area;
    cover_search *search = reinterpret_cast<cover_search *>(data);
    if (monitor == search->saver_monitor)
        return TRUE;
    if (!search->class_registered) {
        search->class_registered = register_cover_class(search->instance);
        if (!search->class_registered)
            return FALSE;
    }
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info))
        return TRUE;
    const RECT &box = info.rcMonitor;
    // Topmost over whatever is there; no taskbar button; neither made nor
    // shown nor clicked does it take the activation from the saver's window.
    HWND cover = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, COVER_CLASS, "", WS_POPUP,
                                 box.left, box.top, box.right - box.left, box.bottom - box.top, NULL, NULL,
                                 search->instance, NULL);
    if (cover == NULL)
        return TRUE;
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    UpdateWindow(cover);
    covers[cover_count++] = cover;
    return cover_count < MAX_MONITOR_COVERS;
}

void cover_other_monitors(HINSTANCE instance)
{
    // The full-screen picture is on the primary monitor, whose top left
    // corner is the origin of the virtual screen.
    cover_search search;
    search.instance = instance;
    search.saver_monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    search.class_registered = false;
    EnumDisplayMonitors(NULL, NULL, cover_monitor, reinterpret_cast<LPARAM>(&search));
}

void handle_cover_messages(void)
{
    if (cover_count == 0)
        return;
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

void remove_monitor_covers(void)
{
    while (cover_count > 0)
        DestroyWindow(covers[--cover_count]);
}
