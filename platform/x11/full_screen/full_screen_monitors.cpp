#include "full_screen_monitors.h"

#include <allegro.h>
#include <xalleg.h>

#include <cstdint>

#include <pthread.h>

#include "compositor_focus.h"
#include "monitor_pictures.h"
#include "picture_fit.h"
#include "x_display.h"

static void (*allegro_redrawer)(int, int, int, int) = nullptr;
static pthread_t drawing_thread;

// Everything below is touched only inside the redrawer, which Allegro calls
// holding its X lock, so never by two threads at once.
static Window pictures_window = None;  // the full-screen window they were made for (or refused for)
static bool pictures_open = false;
// Worked out once, before the mode is set: whether the window must take the
// X focus for the compositor to give XWayland the keyboard.
static bool focus_takes_keyboard = false;
static monitor_pictures pictures;
static const std::uint16_t *frame_rows[PICTURE_HEIGHT];

// Our pictures take the screen as the full-screen run sets it: 640 by 480
// at 16 bits, 5-6-5, red in the top five bits (as Allegro lays it out for
// most screens) or in the low five (its own layout, kept where its screen's
// pixels are unlike the X server's, as on a colour-mapped one).
static bool screen_is_the_frame(void)
{
    return _xwin.screen_line != nullptr && _xwin.screen_width == PICTURE_WIDTH &&
           _xwin.screen_height == PICTURE_HEIGHT && _xwin.virtual_width == PICTURE_WIDTH &&
           _xwin.virtual_height == PICTURE_HEIGHT && _xwin.screen_depth == 16 && _rgb_g_shift_16 == 5 &&
           ((_rgb_r_shift_16 == 11 && _rgb_b_shift_16 == 0) || (_rgb_r_shift_16 == 0 && _rgb_b_shift_16 == 11));
}

static void open_pictures(void)
{
    Display *display = x_open_display();
    if (display == nullptr || !screen_is_the_frame())
        return;
    // Our connection is another one: what Allegro has asked for so far (its
    // windows, its colour map's colours) must have reached the server first.
    XSync(_xwin.display, False);
    if (!open_monitor_pictures(&pictures, display, _xwin.fs_window, _xwin.cursor, _rgb_r_shift_16 == 0))
        return;
    pictures_open = true;
    for (int row = 0; row < PICTURE_HEIGHT; row++)
        frame_rows[row] = reinterpret_cast<const std::uint16_t *>(_xwin.screen_line[row]);
    // Nothing shows Allegro's own image of the screen any more: spare it
    // converting each frame into it.
    _xwin.screen_to_buffer = nullptr;
}

static void take_keyboard_for_window(void)
{
    Display *display = x_open_display();
    if (display == nullptr)
        return;
    // The window must be on the server before our connection names it.
    XSync(_xwin.display, False);
    put_x_focus_on(display, pictures_window);
}

// Called for every change to the screen (and for Allegro's window
// uncovered) with the changed area; our pictures show the whole frame.
static void redraw_screen(int x, int y, int width, int height)
{
    const bool drawing = pthread_equal(pthread_self(), drawing_thread) != 0;
    if (drawing && _xwin.fs_window != pictures_window) {
        // A mode was set or left: the pictures were for the window before.
        if (pictures_open)
            close_monitor_pictures(&pictures);
        pictures_open = false;
        pictures_window = _xwin.fs_window;
        if (pictures_window != None) {
            if (focus_takes_keyboard)
                take_keyboard_for_window();
            open_pictures();
        }
    }
    if (!pictures_open) {
        allegro_redrawer(x, y, width, height);
        return;
    }
    if (!drawing)
        return;
    follow_monitor_changes(&pictures);
    show_on_monitors(&pictures, frame_rows);
}

void show_full_screen_on_every_monitor(void)
{
    if (allegro_redrawer != nullptr)
        return;
    // The server's mode is kept on every X server. A switched mode shows the
    // picture on one monitor only (XWayland stretches it over the first
    // output and leaves the others live), a box centred on the screen falls
    // outside it, and X restores no mode when its client dies: a saver
    // killed would leave the screen at 640 by 480.
    _xwin_keep_video_mode = 1;
    Display *display = x_open_display();
    const bool xwayland = display != nullptr && x_server_is_xwayland(display);
    focus_takes_keyboard = display != nullptr && keyboard_follows_x_focus(display, xwayland);
    drawing_thread = pthread_self();
    allegro_redrawer = _xwin_window_redrawer;
    _xwin_window_redrawer = redraw_screen;
}
