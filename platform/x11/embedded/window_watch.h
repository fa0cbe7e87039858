// What happens to the host's window while the rain runs in it: its size
// changes (a monitor added, a resolution changed), it moves or the screen's
// size changes (either changes the part of it that can be seen), it is
// uncovered, or it is destroyed, which ends the run. The host owns the
// window; we only listen.
#ifndef SORVANE_WINDOW_WATCH_H
#define SORVANE_WINDOW_WATCH_H

#include <X11/Xlib.h>

#include "picture_fit.h"

struct window_watch {
    Display *display = nullptr;
    Window window = 0;
    XWindowAttributes attributes{};  // its size and place in its parent kept as they change
    int screen_width = 0;   // the size of its root window
    int screen_height = 0;
    bool moved_or_resized = false;  // since the last look
    bool exposed = false;           // since the last look
    bool gone = false;
};

// Starts listening and reads the window's attributes and its screen's size;
// false when the window does not exist.
bool start_watching(window_watch *watch, Display *display, Window window);

// Takes in every event that has arrived, without waiting.
void read_window_events(window_watch *watch);

// The part of the window that its screen can show, in the window's pixels:
// the window clipped to its root window (asks the server where the window
// is). Empty when the window has gone.
picture_place visible_part(const window_watch *watch);

#endif
