// The monitors of the X screen, where the full-screen run shows a picture
// each: RandR 1.5 monitors, read from the server and followed while the run
// lasts (a monitor added, removed or resized, the screen resized).
#ifndef SORVANE_MONITOR_AREAS_H
#define SORVANE_MONITOR_AREAS_H

#include <X11/Xlib.h>

#include "picture_fit.h"

// More monitors than this are left black.
#define MAX_MONITORS 16

// A monitor's area, in the screen's pixels.
using monitor_area = picture_place;

struct monitor_list {
    int count = 0;
    monitor_area areas[MAX_MONITORS];
};

// The monitors as they will be shown: each clipped to the screen, those left
// empty and repeats of one before dropped (a mirrored pair is one picture);
// the whole screen when none is left. Their order is kept.
void settle_monitors(const monitor_area *found, int found_count, int screen_width, int screen_height,
                     monitor_list *monitors);

bool same_monitors(const monitor_list &first, const monitor_list &second);

// The screen's size and its monitors, from the server (a round trip or two).
// Without RandR 1.5 the screen is the one monitor.
void read_monitors(Display *display, int *screen_width, int *screen_height, monitor_list *monitors);

// Asks the server to tell of changes to the screen and its monitors. The
// RandR event base, or -1 without RandR.
int watch_monitors(Display *display);

// Takes in, without waiting, what the server told of such changes since the
// last look; true when anything came.
bool monitors_changed(Display *display, int randr_event_base);

#endif
