#include "window_watch.h"

#include "x_display.h"

bool start_watching(window_watch *watch, Display *display, Window window)
{
    watch->display = display;
    watch->window = window;
    // Listening first: a window destroyed after this is reported by an
    // event, one destroyed before it fails the attributes' request.
    begin_x_error_trap();
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    const bool exists = XGetWindowAttributes(display, window, &watch->attributes) != 0;
    const bool listening = end_x_error_trap() == 0;
    return exists && listening;
}

void read_window_events(window_watch *watch)
{
    while (XPending(watch->display) > 0) {
        XEvent event;
        XNextEvent(watch->display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == watch->window) {
            if (event.xconfigure.width != watch->attributes.width ||
                event.xconfigure.height != watch->attributes.height)
                watch->resized = true;
            watch->attributes.width = event.xconfigure.width;
            watch->attributes.height = event.xconfigure.height;
        } else if (event.type == Expose && event.xexpose.window == watch->window) {
            watch->exposed = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == watch->window) {
            watch->gone = true;
        }
    }
}
