// What happens to the host's window while the rain runs in it: its size
// changes (a monitor added, a resolution changed), it is uncovered, or it is
// destroyed, which ends the run. The host owns the window; we only listen.
#ifndef SORVANE_WINDOW_WATCH_H
#define SORVANE_WINDOW_WATCH_H

#include <X11/Xlib.h>

struct window_watch {
    Display *display = nullptr;
    Window window = 0;
    XWindowAttributes attributes{};
    bool resized = false;   // since the last look
    bool exposed = false;   // since the last look
    bool gone = false;
};

// Starts listening and reads the window's attributes; false when the window
// does not exist.
bool start_watching(window_watch *watch, Display *display, Window window);

// Takes in every event that has arrived, without waiting.
void read_window_events(window_watch *watch);

#endif
