/*
 * Fills one session record on first request and answers questions about windows through it.
 * dialog_x_session copies the display, screen sizes and atoms into a static record and hands out
 * its address; the window queries take that record and need it non-null. They ask the X server
 * afresh, so an answer can be out of date as soon as another client acts.
 */
#include "x_session.h"

#include "x_display.h"

#include <X11/Xatom.h>

static x_session shared_session;

static void intern_atoms(x_session *session)
{
    // The order must match the indexes read from atoms below: a name inserted in the middle would
    // shift those after it.
    const char *names[] = {"WM_PROTOCOLS",        "WM_DELETE_WINDOW",           "_NET_WM_NAME",
                           "_NET_WM_PID",         "UTF8_STRING",                "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE",       "_NET_WM_STATE_MODAL",
                           "_NET_SUPPORTING_WM_CHECK"};
    Atom atoms[10];
    // One call fetches all ten atoms together; False has the server create those it does not know
    // yet.
    XInternAtoms(session->display, const_cast<char **>(names), 10, False, atoms);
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
}

x_session *dialog_x_session(void)
{
    // A non-null display marks the record as filled; a failed open leaves it null, so a later call
    // starts over.
    if (shared_session.display != nullptr)
        return &shared_session;
    Display *display = x_open_display();
    if (display == nullptr)
        return nullptr;
    shared_session.display = display;
    shared_session.screen = DefaultScreen(display);
    shared_session.root = RootWindow(display, shared_session.screen);
    shared_session.screen_width = DisplayWidth(display, shared_session.screen);
    shared_session.screen_height = DisplayHeight(display, shared_session.screen);
    intern_atoms(&shared_session);
    return &shared_session;
}

bool x_window_exists(const x_session *session, Window window)
{
    XWindowAttributes attributes;
    // A dead id makes the call return 0, while its X error goes to the handler set in
    // x_display.cpp.
    return window != 0 && XGetWindowAttributes(session->display, window, &attributes) != 0;
}

bool x_window_within(const x_session *session, Window window, Window ancestor)
{
    while (window != 0 && window != session->root) {
        if (window == ancestor)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(session->display, window, &root, &parent, &children, &count) == 0)
            return false;
        // XQueryTree allocates the child list even though only the parent is wanted here.
        if (children != nullptr)
            XFree(children);
        window = parent;
    }
    // The loop stops at the root without testing it, so this answers for an ancestor that is the
    // root itself.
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
    // Success is also returned for a missing or differently typed property, hence the other tests.
    // Xlib delivers format 32 items as longs, whatever the size of a long.
    if (XGetWindowProperty(session->display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        value = static_cast<Window>(*reinterpret_cast<unsigned long *>(data));
    // Freed outside the test above, since data can be allocated for a rejected property too.
    if (data != nullptr)
        XFree(data);
    return value;
}

// The manager names a window of its own on the root, which names itself.
bool window_manager_running(const x_session *session)
{
    const Window check = window_property(session, session->root, session->net_supporting_wm_check);
    // A manager that has ended may leave its property on the root; asking the named window as well
    // rules out such a leftover.
    return check != 0 && window_property(session, check, session->net_supporting_wm_check) == check;
}
