// The process's one X connection, which our windows share. It is opened on
// first use, with error handlers of our own: X never prints its own error
// text or ends the process behind our back.
#ifndef SORVANE_PLATFORM_X_DISPLAY_H
#define SORVANE_PLATFORM_X_DISPLAY_H

#include <X11/Xlib.h>

#define DISPLAY_LOST_MESSAGE "lost the connection to the X display"

// From now on, whenever a connection of the process to the X server breaks
// (the server went away), the process ends at once with exit code 255 and
// DISPLAY_LOST_MESSAGE on standard error. Called once, at the start.
void catch_lost_display(void);

// The connection, opened on first use; null when there is no display to open
// (DISPLAY unset or unreachable), and then the next call tries again. It
// stays open until the process ends.
Display *x_open_display(void);

// The same for windows that cannot do without a display: when there is none
// the program cannot show anything, so it says why and exits with code 1, as
// when Allegro cannot start its system.
Display *x_display(void);

// The connection if it has been opened, else null.
Display *x_display_if_open(void);

// Says on standard error why the display named by DISPLAY cannot be opened,
// after why the Wayland run, tried first, could not start when it was.
void report_display_unavailable(void);
// Keeps `why` (one line, copied) for that report: a Wayland session named
// but not reachable is the user's first question when no display starts.
void note_wayland_unavailable(const char *why);

// Requests made between the two calls that fail are caught here instead of
// being dropped; the second call waits for the server and returns the first
// error code (0 when all went well).
void begin_x_error_trap(void);
int end_x_error_trap(void);

// Whether an X id can name a window at all: ids have their top three bits
// clear, and 0 is None.
bool plausible_x_id(unsigned long id);

#endif
