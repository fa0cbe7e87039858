// The windows CreateWindowExA made, in a fixed table. A window handle holds
// the X window id.
#ifndef SORVANE_PLATFORM_WINDOW_RECORDS_H
#define SORVANE_PLATFORM_WINDOW_RECORDS_H

#include <windows.h>

#include <X11/Xlib.h>

#include "paint_surface.h"

#define MAX_WINDOWS 16

struct window_record {
    HWND handle;  // null while the slot is free
    WNDPROC procedure;
    int width;  // client size, as created
    int height;
    bool visible;
    bool destroying;
    bool needs_paint;
    bool needs_erase;
    RECT update;  // what needs painting: the bounding box of everything invalidated
    HDC__ surface;
};

window_record *find_window(HWND window);
window_record *free_window_record(void);
window_record *window_record_at(int index);  // 0 <= index < MAX_WINDOWS
void clear_window_record(window_record *record);

Window x_window_of(HWND window);
HWND window_of_x(Window id);

// Calls the window's procedure, as SendMessageA would.
LRESULT send_to_window(window_record *record, UINT message, WPARAM wparam, LPARAM lparam);

// The end of a window, destroyed by us or by X with its host: WM_DESTROY,
// then its timers and surface go and its slot is freed.
void end_window(window_record *record);

#endif
