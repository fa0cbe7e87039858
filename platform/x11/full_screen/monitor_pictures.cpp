#include "monitor_pictures.h"

#include <utility>

#include <X11/extensions/shape.h>

#include "x_display.h"

// The pointer passes through our windows to the full-screen window's own
// under them, as if they were not there: it stays the window the pointer is
// in, and so the one that hears of the focus leaving while the focus follows
// the pointer (a switch away, which ends the run).
static void let_input_through(Display *display, Window window)
{
    int event_base, error_base;
    if (XShapeQueryExtension(display, &event_base, &error_base))
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

// The presentation's colours are for frames with red in the top bits: for a
// frame with red in the low ones, each pixel takes the colour of the pixel
// with red and blue swapped (pairs swapped in place: the swap undoes itself).
static void swap_red_and_blue(std::vector<std::uint32_t> *colours)
{
    for (std::uint32_t pixel = 0; pixel < colours->size(); pixel++) {
        const std::uint32_t swapped = (pixel & 0x1F) << 11 | (pixel & 0x7E0) | pixel >> 11;
        if (swapped > pixel)
            std::swap((*colours)[pixel], (*colours)[swapped]);
    }
}

// A monitor's window lies on its monitor: all of it can be seen.
static picture_place whole_area(const monitor_area &area)
{
    picture_place whole;
    whole.width = area.width;
    whole.height = area.height;
    return whole;
}

// A window on the monitor's area, black until the first frame and wherever
// the picture does not reach (the server paints its background), mapped.
static bool open_picture(monitor_pictures *pictures, monitor_picture *picture, const monitor_area &area)
{
    Display *display = pictures->display;
    XSetWindowAttributes attributes;
    attributes.cursor = pictures->cursor;
    attributes.event_mask = ExposureMask;
    begin_x_error_trap();
    picture->window = XCreateWindow(display, pictures->parent, area.left, area.top,
                                    static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), 0,
                                    CopyFromParent, InputOutput, CopyFromParent,
                                    CWEventMask | (pictures->cursor != None ? CWCursor : 0), &attributes);
    XWindowAttributes window_attributes;
    const bool made = XGetWindowAttributes(display, picture->window, &window_attributes) != 0;
    if (end_x_error_trap() != 0 || !made) {
        picture->window = 0;
        return false;
    }
    let_input_through(display, picture->window);
    char problem[120];
    if (!open_presentation(&picture->presentation, display, picture->window, window_attributes, problem,
                           sizeof problem)) {
        XDestroyWindow(display, picture->window);
        picture->window = 0;
        return false;
    }
    if (pictures->frame_red_low)
        swap_red_and_blue(&picture->presentation.colours);
    XSetWindowBackground(display, picture->window, picture->presentation.colours[0]);
    XMapWindow(display, picture->window);
    picture->shown = size_presentation(&picture->presentation, area.width, area.height, whole_area(area));
    return true;
}

static void close_picture(monitor_pictures *pictures, monitor_picture *picture)
{
    if (picture->window == 0)
        return;
    close_presentation(&picture->presentation);
    XDestroyWindow(pictures->display, picture->window);
    picture->window = 0;
    picture->shown = false;
}

static void move_picture(monitor_pictures *pictures, monitor_picture *picture, const monitor_area &area)
{
    XMoveResizeWindow(pictures->display, picture->window, area.left, area.top, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height));
    picture->shown = size_presentation(&picture->presentation, area.width, area.height, whole_area(area));
}

// Brings the windows to the monitors in `monitors`: those still on the same
// area are left alone.
static void place_pictures(monitor_pictures *pictures, const monitor_list &monitors)
{
    for (int index = 0; index < MAX_MONITORS; index++) {
        monitor_picture *picture = &pictures->pictures[index];
        if (index >= monitors.count) {
            close_picture(pictures, picture);
            continue;
        }
        const monitor_area &area = monitors.areas[index];
        if (picture->window == 0) {
            open_picture(pictures, picture, area);
        } else {
            if (index >= pictures->monitors.count || !same_area(pictures->monitors.areas[index], area))
                move_picture(pictures, picture, area);
        }
    }
    pictures->monitors = monitors;
}

bool open_monitor_pictures(monitor_pictures *pictures, Display *display, Window parent, Cursor cursor,
                           bool frame_red_low)
{
    pictures->display = display;
    pictures->parent = parent;
    pictures->cursor = cursor;
    pictures->frame_red_low = frame_red_low;
    pictures->randr_event_base = watch_monitors(display);
    monitor_list monitors;
    read_monitors(display, &pictures->screen_width, &pictures->screen_height, &monitors);
    pictures->monitors = monitor_list{};
    place_pictures(pictures, monitors);
    for (const monitor_picture &picture : pictures->pictures)
        if (picture.shown)
            return true;
    close_monitor_pictures(pictures);
    return false;
}

void follow_monitor_changes(monitor_pictures *pictures)
{
    if (!monitors_changed(pictures->display, pictures->randr_event_base))
        return;
    const int old_width = pictures->screen_width;
    const int old_height = pictures->screen_height;
    monitor_list monitors;
    read_monitors(pictures->display, &pictures->screen_width, &pictures->screen_height, &monitors);
    // The full-screen window was made as big as the screen was then.
    if (pictures->screen_width != old_width || pictures->screen_height != old_height)
        XResizeWindow(pictures->display, pictures->parent, static_cast<unsigned>(pictures->screen_width),
                      static_cast<unsigned>(pictures->screen_height));
    if (!same_monitors(monitors, pictures->monitors))
        place_pictures(pictures, monitors);
}

void show_on_monitors(monitor_pictures *pictures, const std::uint16_t *const *frame_rows)
{
    for (int index = 0; index < pictures->monitors.count; index++) {
        monitor_picture *picture = &pictures->pictures[index];
        // The server paints an uncovered window black: the picture is sent whole.
        XEvent event;
        while (XCheckTypedWindowEvent(pictures->display, picture->window, Expose, &event))
            show_whole_picture_next(&picture->presentation);
        if (picture->shown)
            present_frame(&picture->presentation, frame_rows);
    }
}

void close_monitor_pictures(monitor_pictures *pictures)
{
    for (monitor_picture &picture : pictures->pictures)
        close_picture(pictures, &picture);
    pictures->monitors = monitor_list{};
}
