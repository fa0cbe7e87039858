/*
 * Opens and closes private X connections and answers questions about windows over them. Xlib has
 * one pair of error handlers for the whole process, so the first session installs ours, the last
 * one to close restores the earlier pair, and the table of displays decides which errors are
 * swallowed. The queries rely on this: a bad window id then shows up as a failed call instead of
 * ending the process.
 */
#include "x_session.h"

#include <cstdio>

#include <X11/Xatom.h>

// The connections whose errors we keep quiet: the process-wide handlers are
// the only way to see them. A message box shown from a dialog's procedure
// opens a second one.
static const int MAX_SESSIONS = 4;
static Display *quiet_displays[MAX_SESSIONS];
static int quiet_count = 0;
static XErrorHandler earlier_error_handler = nullptr;
static XIOErrorHandler earlier_io_error_handler = nullptr;

static bool is_ours(Display *display)
{
    for (int index = 0; index < quiet_count; index++)
        if (quiet_displays[index] == display)
            return true;
    return false;
}

static int on_x_error(Display *display, XErrorEvent *error)
{
    // Returning at all lets the program go on, while Xlib's default handler would exit; the value
    // returned is ignored.
    if (is_ours(display) || earlier_error_handler == nullptr)
        return 0;
    return earlier_error_handler(display, error);
}

static int on_x_io_error(Display *display)
{
    if (is_ours(display))
        std::fprintf(stderr, "sorvane: lost the connection to the X display\n");
    else if (earlier_io_error_handler != nullptr)
        return earlier_io_error_handler(display);
    return 0;  // Xlib ends the process after this returns
}

bool open_x_session(x_session *session)
{
    *session = x_session{};
    if (quiet_count == MAX_SESSIONS)
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // Only the first session swaps the handlers. A second swap would save our own handler as the
    // earlier one, and an error on a foreign display would then call itself without end.
    if (quiet_count == 0) {
        earlier_error_handler = XSetErrorHandler(on_x_error);
        earlier_io_error_handler = XSetIOErrorHandler(on_x_io_error);
    }
    quiet_displays[quiet_count++] = display;

    session->display = display;
    session->screen = DefaultScreen(display);
    session->root = RootWindow(display, session->screen);
    session->screen_width = DisplayWidth(display, session->screen);
    session->screen_height = DisplayHeight(display, session->screen);
    const char *names[] = {"WM_PROTOCOLS",           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",           "_NET_WM_PID",
                           "UTF8_STRING",            "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE",
                           "_NET_WM_STATE_MODAL",    "_NET_SUPPORTING_WM_CHECK"};
    Atom atoms[10];
    // False creates atoms that do not exist yet, so the ids can be used even when no window
    // manager has made them. The assignments below follow the order of `names`.
    XInternAtoms(display, const_cast<char **>(names), 10, False, atoms);
    session->wm_protocols = atoms[0];
    session->wm_delete_window = atoms[1];
    session->net_wm_name = atoms[2];
    session->net_wm_pid = atoms[3];
    session->utf8_string = atoms[4];
    session->net_wm_window_type = atoms[5];
    session->net_wm_window_type_dialog = atoms[6];
    session->net_wm_state = atoms[7];
    session->net_wm_state_modal = atoms[8];
    session->net_supporting_wm_check = atoms[9];
    return true;
}

void close_x_session(x_session *session)
{
    // A session that failed to open, or is already closed, has a null display and took no place in
    // the table.
    if (session->display == nullptr)
        return;
    // Let errors still on the way arrive while they are ours to ignore.
    XSync(session->display, True);
    XCloseDisplay(session->display);
    for (int index = 0; index < quiet_count; index++)
        if (quiet_displays[index] == session->display) {
            // The last entry fills the gap, as order does not matter: closing A among A, B, C
            // leaves C, B.
            quiet_displays[index] = quiet_displays[--quiet_count];
            break;
        }
    if (quiet_count == 0) {
        XSetErrorHandler(earlier_error_handler);
        XSetIOErrorHandler(earlier_io_error_handler);
        earlier_error_handler = nullptr;
        earlier_io_error_handler = nullptr;
    }
    *session = x_session{};
}

bool x_window_exists(const x_session *session, Window window)
{
    XWindowAttributes attributes;
    // For an id that names no window the server reports an error, on_x_error drops it, and the
    // call returns 0.
    return window != 0 && XGetWindowAttributes(session->display, window, &attributes) != 0;
}

bool x_window_within(const x_session *session, Window window, Window ancestor)
{
    // Climbs from parent to parent until it meets the ancestor or the root. The root is left to
    // the final comparison, so it counts as an ancestor too.
    while (window != 0 && window != session->root) {
        if (window == ancestor)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(session->display, window, &root, &parent, &children, &count) == 0)
            return false;
        // Only the parent is wanted, but Xlib allocates the list of children at each step and the
        // caller must free it.
        if (children != nullptr)
            XFree(children);
        window = parent;
    }
    return window == ancestor;
}

// The window a window property names, or 0.
static Window window_property(const x_session *session, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    Window value = 0;
    // Asks for a single 32-bit item. Xlib hands format 32 data over as an array of long, even
    // where long has 64 bits, hence the cast to unsigned long.
    if (XGetWindowProperty(session->display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        value = static_cast<Window>(*reinterpret_cast<unsigned long *>(data));
    if (data != nullptr)
        XFree(data);
    return value;
}

// The manager names a window of its own on the root, which names itself.
bool window_manager_running(const x_session *session)
{
    const Window check = window_property(session, session->root, session->net_supporting_wm_check);
    // The second look guards against a property left on the root by a manager that has ended: its
    // window is then gone, or does not name itself.
    return check != 0 && window_property(session, check, session->net_supporting_wm_check) == check;
}
