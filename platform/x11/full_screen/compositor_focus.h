// Under XWayland the X server is one client of a Wayland compositor, and the
// compositor, not the X server, decides which client hears the keyboard. An
// X keyboard grab is not enough there: GNOME's compositor sends keys to
// XWayland only while the X focus is on a window it knows, and it ignores
// the focus changes a grab makes. A full-screen window that only grabs would
// never hear a key (found on GNOME: a key typed through the seat did not end
// the run; one sent into the X server did).
#ifndef SORVANE_COMPOSITOR_FOCUS_H
#define SORVANE_COMPOSITOR_FOCUS_H

#include <X11/Xlib.h>

// Whether the X server runs under a Wayland compositor: its RandR outputs are
// named XWAYLAND<n> (XWayland before 23.1 has no extension of its own).
bool x_server_is_xwayland(Display *display);

// Puts the X focus on `window` (mapped by now) where the X server is
// XWayland, so that the compositor gives XWayland the keyboard. Elsewhere
// the grab already does it, and the focus is left where the user had it.
void take_keyboard_from_compositor(Display *display, Window window);

#endif
