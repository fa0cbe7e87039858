/*
 * Runs the rain's frame loop on a Wayland connection: each pass looks at the end conditions, draws
 * the rain and finds its changes when a frame is due, draws the outputs, then waits and reads
 * events. The session borrows the static colour and row tables kept here, so
 * prepare_wayland_frames must come before the loop. Input handlers only set a flag while events
 * are dispatched; the loop acts on it at the top of a later pass.
 */
#include "wayland_frames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>

#include "../../rain/rain_columns.h"
#include "../../rain/rain_frame.h"
#include "frame_clock.h"
#include "pixel_formats.h"
#include "rain_picture.h"
#include "wayland_input.h"
#include "wayland_outputs.h"

// XRGB8888's pixel for each of the frame's colours, and the frame's rows.
static std::uint32_t xrgb_colours[FRAME_COLOUR_COUNT];
static const std::uint16_t *frame_rows[PICTURE_HEIGHT];

bool prepare_wayland_frames(wayland_session *session)
{
    if (!make_rain_picture())
        return false;
    set_up_rain_picture();
    rain_picture_rows(frame_rows);
    fill_masked_colours(0xFF0000, 0x00FF00, 0x0000FF, 24, xrgb_colours);
    session->frame_rows = frame_rows;
    session->colours = xrgb_colours;
    session->changes_known = prepare_frame_changes(&session->changes);
    return true;
}

void end_wayland_frames(void)
{
    end_rain_picture();
}

void report_compositor_gone(wayland_session *session)
{
    const int error = wl_display_get_error(session->display);
    std::fprintf(stderr, "sorvane: the Wayland compositor has gone (%s)\n",
                 error != 0 ? std::strerror(error) : "connection closed");
}

// Reads what the compositor sent, once the wait is over, whether it was for
// the connection, a signal or the frame's time.
static bool read_events(wayland_session *session)
{
    // The timeout is 0 because the waiting is already done. The read prepared in the loop has to
    // end in either a read or a cancel, so a poll that finds nothing or fails cancels it.
    struct pollfd connection = {wl_display_get_fd(session->display), POLLIN, 0};
    if (poll(&connection, 1, 0) > 0) {
        if (wl_display_read_events(session->display) < 0)
            return false;
    } else {
        wl_display_cancel_read(session->display);
    }
    return wl_display_dispatch_pending(session->display) >= 0;
}

frames_end run_wayland_frames(wayland_session *session)
{
    frame_clock clock;
    start_frame_clock(&clock, wl_display_get_fd(session->display));
    bool frame_due = true;
    for (;;) {
        if (session->input_ended || stop_signal_came() != 0)
            return FRAMES_ENDED;
        // Asked once a frame and not at each wake, because it counts frames.
        if (frame_due && keyboard_taken_away(session))
            return FRAMES_ENDED;
        if (frame_due) {
            rain_draw();
            rain_step();
            if (session->changes_known)
                find_frame_changes(&session->changes, frame_rows);
        }
        draw_outputs(session, frame_due);
        // Preparing a read fails while events are still queued, so they are dispatched until it
        // succeeds; otherwise the wait could sleep on events already received.
        while (wl_display_prepare_read(session->display) != 0)
            if (wl_display_dispatch_pending(session->display) < 0)
                return FRAMES_COMPOSITOR_GONE;
        // EAGAIN means the socket is full for now; what is left goes out at a later flush.
        if (wl_display_flush(session->display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(session->display);
            return FRAMES_COMPOSITOR_GONE;
        }
        frame_due = wait_for_frame(&clock);
        if (!read_events(session))
            return FRAMES_COMPOSITOR_GONE;
    }
}
