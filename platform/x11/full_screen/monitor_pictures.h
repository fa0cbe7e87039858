// The full-screen run's picture on every monitor: a window of ours on each
// monitor, inside the full-screen window, showing the 640 by 480 frame
// scaled to that monitor (see picture_fit.h) through the display hack's
// presentation. The windows take no input: the pointer, and what ends the
// run, still reach the full-screen window's own under them.
#ifndef SORVANE_MONITOR_PICTURES_H
#define SORVANE_MONITOR_PICTURES_H

#include <cstdint>

#include <X11/Xlib.h>

#include "monitor_areas.h"
#include "presentation.h"

struct monitor_picture {
    Window window = 0;
    x_presentation presentation;
    bool shown = false;  // false when its buffers could not be had: it stays black
};

struct monitor_pictures {
    Display *display = nullptr;
    Window parent = 0;   // the full-screen window, as big as the screen
    Cursor cursor = 0;   // the pointer's look over our windows, where it cannot pass through them
    bool frame_red_low = false;  // the frame's pixels hold red in their low five bits, blue in the top
    int randr_event_base = -1;
    int screen_width = 0;
    int screen_height = 0;
    monitor_list monitors;
    monitor_picture pictures[MAX_MONITORS];
};

// Makes a window on every monitor inside `parent`; false, with nothing left
// open, when not one can show the picture (a visual of pixels we cannot
// write, no memory). The frame's pixels are 5-6-5, red in the top five bits
// unless `frame_red_low`.
bool open_monitor_pictures(monitor_pictures *pictures, Display *display, Window parent, Cursor cursor,
                           bool frame_red_low);

// Follows what the server told of the monitors since the last call: windows
// moved, resized, made or destroyed, and the parent kept as big as the
// screen. Allocates only when something changed.
void follow_monitor_changes(monitor_pictures *pictures);

// Shows the 640 by 480 frame, given by its rows of 16-bit pixels, on every
// monitor.
void show_on_monitors(monitor_pictures *pictures, const std::uint16_t *const *frame_rows);

// Destroys our windows and their buffers.
void close_monitor_pictures(monitor_pictures *pictures);

#endif
