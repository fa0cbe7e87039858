/*
 * Runs the rain in a window that already exists, from the first checks to the exit code.
 * run_embedded sets up the stop signals, the display, the watch on the window, the picture and the
 * presentation in turn, and releases the last two once the loop is over. In between, run_frames
 * hands the picture's rows to the presentation, while the window_watch tells it when the window
 * was resized, exposed or lost.
 */
#include "embedded_run.h"

#include <allegro.h>

#include <cstdint>
#include <cstdio>

#include "../../../rain/rain_columns.h"
#include "../../../rain/rain_frame.h"
#include "../../../shell/system_failure.h"
#include "frame_clock.h"
#include "picture_fit.h"
#include "presentation.h"
#include "rain_picture.h"
#include "process_stop_signals.h"
#include "window_watch.h"
#include "x_display.h"

static int fail(const char *message)
{
    report_failure(message);
    return -1;
}

// Gives an id in both notations, as in "the window 0x1a (26)", so that it can be matched with
// either spelling read_window_id takes.
static void describe_window(const embedded_request &request, Window window, char *text, std::size_t size)
{
    if (request.root)
        std::snprintf(text, size, "the root window");
    else
        std::snprintf(text, size, "the window 0x%lx (%lu)", window, window);
}

// Draws until a stop signal comes or the window goes; false when the
// buffers for a new size cannot be had.
static bool run_frames(window_watch *watch, x_presentation *presentation)
{
    // These row pointers are fetched once and serve every frame, so the picture must outlive the
    // loop.
    const std::uint16_t *frame_rows[PICTURE_HEIGHT];
    rain_picture_rows(frame_rows);

    frame_clock clock;
    start_frame_clock(&clock, ConnectionNumber(watch->display));
    bool frame_due = true;
    for (;;) {
        // The rain is drawn before it is stepped, so the first frame shows its starting state.
        // When wait_for_frame returned false, the pass only handles events and the rain does not
        // advance.
        if (frame_due) {
            rain_draw();
            rain_step();
            present_frame(presentation, frame_rows);
        }
        read_window_events(watch);
        // Tested before any sizing or painting, so that neither is tried on a window just found
        // gone.
        if (stop_signal_came() != 0 || watch->gone)
            return true;
        if (watch->moved_or_resized) {
            if (!size_presentation(presentation, watch->attributes.width, watch->attributes.height,
                                   visible_part(watch)))
                return false;
            paint_surround(presentation);
        } else if (watch->exposed) {
            paint_surround(presentation);
        }
        // Cleared once acted on: left set, they would have the presentation sized or the surround
        // painted again on every pass.
        watch->moved_or_resized = false;
        watch->exposed = false;
        frame_due = wait_for_frame(&clock);
    }
}

int run_embedded(const embedded_request &request)
{
    // Comes before anything is opened: request.window is still 0 when its id could not be read.
    if (request.problem[0] != 0)
        return fail(request.problem);
    if (!catch_embedded_stop_signals())
        return fail("cannot start: no pipe for the stop signals");
    Display *display = x_open_display();
    if (display == nullptr) {
        report_display_unavailable();
        return 1;
    }
    const Window window = request.root ? DefaultRootWindow(display) : request.window;
    char message[160];
    char window_text[64];
    describe_window(request, window, window_text, sizeof window_text);

    window_watch watch;
    if (!start_watching(&watch, display, window)) {
        std::snprintf(message, sizeof message, "cannot start: %s does not exist", window_text);
        return fail(message);
    }
    if (!make_rain_picture())
        return fail("cannot start: not enough memory for the 640 by 480 frame");
    set_up_rain_picture();

    x_presentation presentation;
    char problem[80];
    if (!open_presentation(&presentation, display, window, watch.attributes, problem, sizeof problem)) {
        end_rain_picture();
        std::snprintf(message, sizeof message, "cannot start: %s %s", window_text, problem);
        return fail(message);
    }
    bool shown =
        size_presentation(&presentation, watch.attributes.width, watch.attributes.height, visible_part(&watch));
    // A failed first sizing skips the loop but still reaches the releases below, as a failed
    // resize inside run_frames does.
    if (shown) {
        paint_surround(&presentation);
        shown = run_frames(&watch, &presentation);
    }
    close_presentation(&presentation);
    end_rain_picture();
    if (!shown) {
        std::snprintf(message, sizeof message, "not enough memory to show the rain in %s at %d by %d", window_text,
                      watch.attributes.width, watch.attributes.height);
        return fail(message);
    }
    // Hosts expect a hack they stop to die of the signal they sent, as one
    // that never catches it would; what the run holds is released first.
    const int stopped_by = stop_signal_came();
    // allegro_exit is called explicitly because death by a signal runs no exit handlers. A signal
    // also wins over a window that went in the same pass: 0 is returned only when no signal came.
    if (stopped_by != 0) {
        allegro_exit();
        end_by_signal(stopped_by);
    }
    return 0;
}
