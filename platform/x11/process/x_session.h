// The process's X connection (x_display.h) as the dialogs and message boxes
// use it, with the screen and the atoms they need. The connection stays open
// until the process ends, which closes it: Xft keeps per-connection state
// that goes stale when a connection that drew text closes and another opens
// at the same address, and the next text drawn then garbles the request
// stream. X errors on it are kept quiet (a window id that names no window is
// expected input).
#ifndef SORVANE_PLATFORM_X_SESSION_H
#define SORVANE_PLATFORM_X_SESSION_H

#include <X11/Xlib.h>

struct x_session {
    Display *display = nullptr;
    int screen = 0;
    Window root = 0;
    int screen_width = 0;
    int screen_height = 0;
    Atom wm_protocols = 0;
    Atom wm_delete_window = 0;
    Atom net_wm_name = 0;
    Atom net_wm_pid = 0;
    Atom utf8_string = 0;
    Atom net_wm_window_type = 0;
    Atom net_wm_window_type_dialog = 0;
    Atom net_wm_state = 0;
    Atom net_wm_state_modal = 0;
    Atom net_supporting_wm_check = 0;
};

// The session; nullptr when there is no display to open (DISPLAY unset or
// unreachable), and then the next call tries again.
x_session *dialog_x_session(void);

// Whether `window` names an existing window.
bool x_window_exists(const x_session *session, Window window);

// Whether a window manager that follows the EWMH runs on the screen.
bool window_manager_running(const x_session *session);

// Whether `window` is `ancestor` or lies inside it.
bool x_window_within(const x_session *session, Window window, Window ancestor);

#endif
