/*
 * Turns the server's monitor layout into a short list of distinct areas, and tells when that list
 * may be out of date. A caller selects the events first and reads the layout after, so a change
 * between the two still leaves an event to find. Later, a drained event is only a hint: it carries
 * no layout, so the caller reads again and compares the new list with the old one.
 */
#include "monitor_areas.h"

#include <X11/extensions/Xrandr.h>

void settle_monitors(const monitor_area *found, int found_count, int screen_width, int screen_height,
                     monitor_list *monitors)
{
    const monitor_area screen{0, 0, screen_width, screen_height};
    monitors->count = 0;
    // The limit counts areas kept, so dropped ones use no slot: two mirrored 1920 by 1080 monitors
    // at 0, 0 leave a count of 1.
    for (int index = 0; index < found_count && monitors->count < MAX_MONITORS; index++) {
        const monitor_area area = common_area(found[index], screen);
        if (area.width <= 0 || area.height <= 0)
            continue;
        bool repeated = false;
        for (int earlier = 0; earlier < monitors->count; earlier++)
            repeated = repeated || same_area(monitors->areas[earlier], area);
        if (!repeated)
            monitors->areas[monitors->count++] = area;
    }
    // A screen without width or height leaves the list empty.
    if (monitors->count == 0 && screen_width > 0 && screen_height > 0) {
        monitors->areas[0] = screen;
        monitors->count = 1;
    }
}

bool same_monitors(const monitor_list &first, const monitor_list &second)
{
    if (first.count != second.count)
        return false;
    // Order matters: the same areas in another order count as a change, since pictures are matched
    // to monitors by index.
    for (int index = 0; index < first.count; index++)
        if (!same_area(first.areas[index], second.areas[index]))
            return false;
    return true;
}

static bool has_randr_monitors(Display *display)
{
    int event_base, error_base, major, minor;
    // The version is compared in two parts, so 1.4 fails while 1.5 and 2.0 pass.
    return XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

void read_monitors(Display *display, int *screen_width, int *screen_height, monitor_list *monitors)
{
    // The root window's geometry is the screen's size as it is now, which
    // Xlib's own record of it may not have caught up with.
    const Window root = DefaultRootWindow(display);
    Window ignored_root;
    int x, y;
    unsigned int width, height, border, depth;
    if (XGetGeometry(display, root, &ignored_root, &x, &y, &width, &height, &border, &depth)) {
        *screen_width = static_cast<int>(width);
        *screen_height = static_cast<int>(height);
    } else {
        *screen_width = DisplayWidth(display, DefaultScreen(display));
        *screen_height = DisplayHeight(display, DefaultScreen(display));
    }
    monitor_area found[MAX_MONITORS];
    int found_count = 0;
    if (has_randr_monitors(display)) {
        int count = 0;
        // True asks for active monitors only.
        XRRMonitorInfo *info = XRRGetMonitors(display, root, True, &count);
        for (int index = 0; info != nullptr && index < count && found_count < MAX_MONITORS; index++)
            found[found_count++] = monitor_area{info[index].x, info[index].y, info[index].width, info[index].height};
        if (info != nullptr)
            XRRFreeMonitors(info);
    }
    settle_monitors(found, found_count, *screen_width, *screen_height, monitors);
}

int watch_monitors(Display *display)
{
    const Window root = DefaultRootWindow(display);
    // A monitor set or removed shows as a ConfigureNotify of the root window;
    // the screen's new size as RandR's screen change too. Other requests for
    // the root window's events on this connection stay.
    XWindowAttributes root_attributes;
    long mask = StructureNotifyMask;
    // XSelectInput replaces this connection's whole mask for the window, so the events already
    // selected are added back.
    if (XGetWindowAttributes(display, root, &root_attributes))
        mask |= root_attributes.your_event_mask;
    XSelectInput(display, root, mask);
    int event_base, error_base;
    if (!XRRQueryExtension(display, &event_base, &error_base))
        return -1;
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);
    return event_base;
}

bool monitors_changed(Display *display, int randr_event_base)
{
    bool changed = false;
    XEvent event;
    // Both loops empty the queue, so a burst of events costs one new read. Other events, such as
    // the pictures' Expose, stay queued.
    while (XCheckTypedWindowEvent(display, DefaultRootWindow(display), ConfigureNotify, &event))
        changed = true;
    while (randr_event_base >= 0 && XCheckTypedEvent(display, randr_event_base + RRScreenChangeNotify, &event)) {
        // Xlib refreshes its own record of the screen's size only when handed the event.
        XRRUpdateConfiguration(&event);
        changed = true;
    }
    return changed;
}
