// The rain as the display hack of a Wayland locker (one that runs background
// programs with a connection handed over in WAYLAND_SOCKET) or of -root in a
// Wayland session: a surface in the background layer of the output named in
// SWAYLOCK_PLUGIN_OUTPUT_NAME, or of every output when it is not set. No
// lock, no input: the host owns the screen and ends the run.
#ifndef SORVANE_WAYLAND_HACK_H
#define SORVANE_WAYLAND_HACK_H

// The exit code: 0 when the host closed the connection, 1 when there is no
// compositor to connect to (or WAYLAND_SOCKET cannot be a connection), -1
// when the run cannot start (no layer shell, no memory, the compositor went
// at once). A stop signal ends the process by that signal once the run has
// let go of what it holds, as the X11 display hack does, even while the
// compositor has not answered yet.
int run_wayland_hack(const char *output_name);

#endif
