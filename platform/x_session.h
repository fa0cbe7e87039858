// A connection of our own to the X display for the dialogs and message
// boxes, with the atoms they use. While any is open, X errors on it are
// kept quiet (a window id that names no window is expected input); errors on
// other connections of the process go to the handler they had before.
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

// False when there is no display to open (DISPLAY unset or unreachable).
bool open_x_session(x_session *session);
void close_x_session(x_session *session);

// Whether `window` names an existing window.
bool x_window_exists(const x_session *session, Window window);

// Whether a window manager that follows the EWMH runs on the screen.
bool window_manager_running(const x_session *session);

// Whether `window` is `ancestor` or lies inside it.
bool x_window_within(const x_session *session, Window window, Window ancestor);

#endif
