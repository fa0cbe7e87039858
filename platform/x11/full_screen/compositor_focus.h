// Under XWayland the X server is one client of a Wayland compositor, and the
// compositor, not the X server, decides which client hears the keyboard. An
// X keyboard grab is not enough under GNOME's compositor: it sends keys to
// XWayland only while the X focus is on a window it knows, and it ignores
// the focus changes a grab makes. A full-screen window that only grabs would
// never hear a key (found on GNOME: a key typed through the seat did not end
// the run; one sent into the X server did).
//
// Other compositors decide the X focus themselves: wlroots' focuses our
// window once it has mapped it, and puts back any focus an X client sets
// before then, which the run would take for a switch away. So the focus is
// taken only under GNOME's compositor.
#ifndef SORVANE_COMPOSITOR_FOCUS_H
#define SORVANE_COMPOSITOR_FOCUS_H

#include <string>

#include <X11/Xlib.h>

// Whether the X server runs under a Wayland compositor: its RandR outputs are
// named XWAYLAND<n> (XWayland before 23.1 has no extension of its own).
bool x_server_is_xwayland(Display *display);

// The window manager's name (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK
// window), or "" when there is none.
std::string window_manager_name(Display *display);

// Whether the X server is XWayland under GNOME's compositor; whether it is
// XWayland at all (x_server_is_xwayland) is known to the caller already.
bool keyboard_follows_x_focus(Display *display, bool server_is_xwayland);

// Puts the X focus on `window` (mapped by now), so that a compositor whose
// keyboard follows the X focus gives XWayland the keyboard.
void put_x_focus_on(Display *display, Window window);

#endif
