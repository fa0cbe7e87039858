#include "active_window.h"

// Never another program's window: only windows of this thread count.
static thread_local HWND active_window = NULL;

HWND WINAPI GetActiveWindow(void)
{
    return active_window;
}

void set_active_window(HWND window)
{
    active_window = window;
}
