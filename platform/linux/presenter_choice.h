// Which display system a full-screen run uses. The Wayland run is tried
// where a Wayland session is named (WAYLAND_DISPLAY) and falls back to the X11
// run (through XWayland) when the compositor offers no layer shell;
// SORVANE_DISPLAY=x11 or =wayland forces one.
#ifndef SORVANE_PRESENTER_CHOICE_H
#define SORVANE_PRESENTER_CHOICE_H

#include <string>

enum display_choice {
    DISPLAY_X11,
    DISPLAY_WAYLAND_IF_OFFERED,  // else the X11 run
    DISPLAY_WAYLAND_ONLY,        // forced: no X11 run when it cannot start
    DISPLAY_CHOICE_UNKNOWN,      // SORVANE_DISPLAY names neither
};

// From SORVANE_DISPLAY and WAYLAND_DISPLAY (null when unset).
display_choice choose_display(const char *sorvane_display, const char *wayland_display);

// Whether the display hack runs on a Wayland compositor instead of in an X
// window: a locker hands its background programs a connection of their own
// in WAYLAND_SOCKET, with a host's command line (host_command_line.h, the
// rule XSCREENSAVER_WINDOW's host follows too); or -root is asked for in a
// Wayland session with neither an X display nor a host's window. The values
// are the environment's (null when unset; empty counts as unset).
bool wayland_hack_wanted(int argc, const char *const *argv, const char *wayland_socket, const char *wayland_display,
                         const char *x_display, const char *xscreensaver_window);

// Whether WinMain will read the full-screen saver's letter from this command
// line (/s, -s, s, /S ...).
bool full_screen_letter(const std::string &command_line);

// The window id WinMain reads after the letter and a blank or a colon (as
// atoi reads it), 0 when none follows: the owner of the run's boxes.
long window_after_letter(const std::string &command_line);

#endif
