// The command line a screen-saver host gives its display hack when the
// environment already names where to draw (a window in XSCREENSAVER_WINDOW,
// a connection in WAYLAND_SOCKET). One rule for every host, so that the same
// command line never means the hack under one and WinMain's mode under
// another.
#ifndef SORVANE_HOST_COMMAND_LINE_H
#define SORVANE_HOST_COMMAND_LINE_H

// Whether an environment variable counts as set: present and not empty.
bool environment_value_set(const char *value);

// -root or --root.
bool is_root_option(const char *arg);

// Whether the arguments after the program's name ask for nothing but the
// hack: none, one empty argument, -root or --root, or the full-screen letter
// alone (s, -s, /s, in either case). Anything more is WinMain's to read:
// /saver, /s:5 or "/s 5" is the full-screen saver, with what follows the
// letter read as WinMain reads it.
bool host_command_line(int argc, const char *const *argv);

#endif
