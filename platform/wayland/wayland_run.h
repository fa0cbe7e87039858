// The full-screen run on a Wayland compositor that offers the layer shell:
// the same rain on every output, the same single-instance lock and boxes as
// the X11 run, ended by input or a stop signal.
#ifndef SORVANE_WAYLAND_RUN_H
#define SORVANE_WAYLAND_RUN_H

#include <windows.h>

// Returned when the compositor cannot be reached or offers no layer shell
// and the run was not the only one allowed: the X11 run is then used, and
// takes over the stop signals and the lock (released and closed here).
#define WAYLAND_RUN_NOT_OFFERED (-1000)

// The exit code: 0 when input or a stop signal ended it (at any moment of
// the start too), -1 when it cannot start (the lock, memory) or the
// compositor went, 1 when `only` is set and there is no compositor with a
// layer shell. `owner` (the host's window from the command line, or null)
// owns its boxes.
int run_wayland_full_screen(bool only, HWND owner);

#endif
