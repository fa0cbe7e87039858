// The full-screen run on a Wayland compositor that offers the layer shell:
// the same rain on every output, the same single-instance lock and boxes as
// the X11 run, ended by input or a stop signal.
#ifndef SORVANE_WAYLAND_RUN_H
#define SORVANE_WAYLAND_RUN_H

// Returned when the compositor cannot be reached or offers no layer shell
// and the run was not the only one allowed: the X11 run is then used.
#define WAYLAND_RUN_NOT_OFFERED (-1000)

// The exit code: 0 when input or a stop signal ended it, -1 when it cannot
// start (the lock, memory) or the compositor went, 1 when `only` is set and
// there is no compositor with a layer shell.
int run_wayland_full_screen(bool only);

#endif
