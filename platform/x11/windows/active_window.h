// The calling thread's active window, as GetActiveWindow reports it. Set by
// the windows of our own that take the focus; null until one does.
#ifndef SORVANE_PLATFORM_ACTIVE_WINDOW_H
#define SORVANE_PLATFORM_ACTIVE_WINDOW_H

#include <windows.h>

void set_active_window(HWND window);

#endif
