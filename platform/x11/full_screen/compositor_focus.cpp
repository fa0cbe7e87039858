#include "compositor_focus.h"

#include <cstring>

#include <X11/extensions/Xrandr.h>

#include "x_display.h"

static const char XWAYLAND_OUTPUT_PREFIX[] = "XWAYLAND";

bool x_server_is_xwayland(Display *display)
{
    int event_base, error_base;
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
        found = std::strncmp(output->name, XWAYLAND_OUTPUT_PREFIX, sizeof XWAYLAND_OUTPUT_PREFIX - 1) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

void take_keyboard_from_compositor(Display *display, Window window)
{
    if (window == None || !x_server_is_xwayland(display))
        return;
    // A window not yet viewable cannot take the focus: then the grab is all
    // there is, as before.
    begin_x_error_trap();
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    end_x_error_trap();
}
