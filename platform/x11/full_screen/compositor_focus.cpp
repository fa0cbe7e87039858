/*
 * Tells whether the keyboard goes where the X focus is, and sets that focus. The answer needs two
 * facts: that the X server is Xwayland, which the caller finds with x_server_is_xwayland and
 * passes in, and that the window manager is GNOME's, which is read from properties on the root and
 * on the manager's own window. Requests to windows that may be gone run inside an X error trap.
 */
#include "compositor_focus.h"

#include <cstring>

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include "x_display.h"

static const char XWAYLAND_OUTPUT_PREFIX[] = "XWAYLAND";

bool x_server_is_xwayland(Display *display)
{
    int event_base, error_base;
    // The extension settles it at once where the server offers it; otherwise the names of the
    // RandR outputs are tried.
    if (XQueryExtension(display, "XWAYLAND", &event_base, &error_base, &error_base))
        return true;
    if (!XRRQueryExtension(display, &event_base, &error_base))
        return false;
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr)
        return false;
    bool found = false;
    for (int index = 0; index < resources->noutput && !found; index++) {
        XRROutputInfo *output = XRRGetOutputInfo(display, resources, resources->outputs[index]);
        if (output == nullptr)
            continue;
        // sizeof counts the closing zero, so one is taken off and only the 8 letters are compared:
        // "XWAYLAND0" matches.
        found = std::strncmp(output->name, XWAYLAND_OUTPUT_PREFIX, sizeof XWAYLAND_OUTPUT_PREFIX - 1) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

// One property of `window` as text, or "" when it has none.
static std::string text_property(Display *display, Window window, Atom property, Atom type)
{
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    std::string text;
    // The length is counted in units of 4 bytes, so at most 1024 bytes are read. A property of
    // another type still returns Success, but without data, so the type and format are checked
    // too.
    if (XGetWindowProperty(display, window, property, 0, 256, False, type, &actual_type, &format, &count, &left,
                           &data) == Success &&
        data != nullptr && actual_type == type && format == 8)
        text.assign(reinterpret_cast<const char *>(data), count);
    if (data != nullptr)
        XFree(data);
    return text;
}

std::string window_manager_name(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    Window manager = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &actual_type,
                           &format, &count, &left, &data) == Success &&
        data != nullptr && actual_type == XA_WINDOW && format == 32 && count == 1)
        manager = static_cast<Window>(reinterpret_cast<unsigned long *>(data)[0]);
    if (data != nullptr)
        XFree(data);
    if (manager == None)
        return "";
    // The window may be gone (a manager that has ended leaves the property).
    begin_x_error_trap();
    const std::string name = text_property(display, manager, XInternAtom(display, "_NET_WM_NAME", False),
                                           XInternAtom(display, "UTF8_STRING", False));
    end_x_error_trap();
    return name;
}

// GNOME's compositor names its window manager "GNOME Shell", or "Mutter..."
// when run on its own.
static bool window_manager_is_gnomes(Display *display)
{
    const std::string name = window_manager_name(display);
    return name == "GNOME Shell" || name.compare(0, 6, "Mutter") == 0;
}

bool keyboard_follows_x_focus(Display *display, bool server_is_xwayland)
{
    // The window manager is asked only when the server is Xwayland, which spares other servers the
    // round trips.
    return server_is_xwayland && window_manager_is_gnomes(display);
}

void put_x_focus_on(Display *display, Window window)
{
    if (window == None)
        return;
    // A window not yet viewable cannot take the focus: then the grab is all
    // there is, as before.
    begin_x_error_trap();
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    end_x_error_trap();
}
