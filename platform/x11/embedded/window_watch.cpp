/*
 * Follows a window through the X events it receives and works out which part of it lies on its
 * root window. start_watching selects the events and reads the starting geometry, so it comes
 * before the other two functions. read_window_events then drains the queue into the kept geometry
 * and into flags that it only raises. visible_part joins the kept sizes with a position asked of
 * the server at each call.
 */
#include "window_watch.h"

#include "x_display.h"

bool start_watching(window_watch *watch, Display *display, Window window)
{
    watch->display = display;
    watch->window = window;
    // Listening first: a window destroyed after this is reported by an
    // event, one destroyed before it fails the attributes' request.
    begin_x_error_trap();
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    const bool exists = XGetWindowAttributes(display, window, &watch->attributes) != 0;
    const bool listening = end_x_error_trap() == 0;
    if (!exists || !listening)
        return false;
    // The root's own size changes (RandR) come as its ConfigureNotify. When
    // the window is the root, its mask above already asks for them.
    const Window root = watch->attributes.root;
    XWindowAttributes screen;
    // The root has a trap of its own: an error here leaves the screen's size as it was, and the
    // watch still starts.
    begin_x_error_trap();
    if (root != window)
        XSelectInput(display, root, StructureNotifyMask);
    const bool screen_read = XGetWindowAttributes(display, root, &screen) != 0;
    if (end_x_error_trap() == 0 && screen_read) {
        watch->screen_width = screen.width;
        watch->screen_height = screen.height;
    }
    return true;
}

static void take_configuration(window_watch *watch, const XConfigureEvent &event)
{
    // When the window is itself the root, one event goes through both halves and updates the
    // screen's size and the window's.
    if (event.window == watch->attributes.root &&
        (event.width != watch->screen_width || event.height != watch->screen_height)) {
        watch->screen_width = event.width;
        watch->screen_height = event.height;
        watch->moved_or_resized = true;
    }
    if (event.window != watch->window)
        return;
    XWindowAttributes *attributes = &watch->attributes;
    // A ConfigureNotify also comes when only the stacking order changed; comparing first keeps
    // that from raising the flag.
    if (event.x != attributes->x || event.y != attributes->y || event.width != attributes->width ||
        event.height != attributes->height)
        watch->moved_or_resized = true;
    attributes->x = event.x;
    attributes->y = event.y;
    attributes->width = event.width;
    attributes->height = event.height;
}

void read_window_events(window_watch *watch)
{
    // XNextEvent blocks on an empty queue, so it is called only while XPending reports something
    // to take.
    while (XPending(watch->display) > 0) {
        XEvent event;
        XNextEvent(watch->display, &event);
        if (event.type == ConfigureNotify) {
            take_configuration(watch, event.xconfigure);
        } else if (event.type == ReparentNotify && event.xreparent.window == watch->window) {
            // The kept x and y stay those of the old parent here; visible_part does not use them.
            watch->moved_or_resized = true;
        } else if (event.type == Expose && event.xexpose.window == watch->window) {
            watch->exposed = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == watch->window) {
            watch->gone = true;
        }
    }
}

picture_place visible_part(const window_watch *watch)
{
    int left_on_screen = 0;
    int top_on_screen = 0;
    Window child;
    begin_x_error_trap();
    const bool placed = XTranslateCoordinates(watch->display, watch->window, watch->attributes.root, 0, 0,
                                              &left_on_screen, &top_on_screen, &child) != 0;
    if (end_x_error_trap() != 0 || !placed)
        return picture_place{};
    picture_place window;
    window.width = watch->attributes.width;
    window.height = watch->attributes.height;
    picture_place screen;
    // The root's corner as seen from the window. A window of 800x600 at (-100, 50) on a 1920x1080
    // screen gives a screen area starting at (100, -50), and what both share starts at (100, 0)
    // and is 700x600.
    screen.left = -left_on_screen;
    screen.top = -top_on_screen;
    screen.width = watch->screen_width;
    screen.height = watch->screen_height;
    return common_area(window, screen);
}
