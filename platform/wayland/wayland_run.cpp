#include "wayland_run.h"

#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "../../rain/rain_columns.h"
#include "../../rain/rain_frame.h"
#include "../../shell/message_beside_active_window.h"
#include "../../shell/saver_title.h"
#include "../../shell/system_failure.h"
#include "frame_clock.h"
#include "pixel_formats.h"
#include "rain_picture.h"
#include "wayland_outputs.h"
#include "wayland_session.h"

static const char *const UNABLE_TO_INITIALIZE = "Unable to Initialize";

// XRGB8888's pixel for each of the frame's colours.
static std::uint32_t xrgb_colours[FRAME_COLOUR_COUNT];

// A box of the run that cannot start ends at once when a stop signal
// comes, as the X11 run's does.
extern "C" void on_stop_signal_in_box(int signal_number)
{
    (void)signal_number;
    _exit(255);
}

// The box goes through the X11 dialogs where DISPLAY names a server
// (XWayland), else its text to standard error.
static int fail_start(const char *message, bool beside_running_saver)
{
    if (stop_signal_came() != 0)
        return -1;
    std::signal(SIGTERM, on_stop_signal_in_box);
    std::signal(SIGINT, on_stop_signal_in_box);
    std::signal(SIGHUP, on_stop_signal_in_box);
    if (stop_signal_came() != 0)
        return -1;
    if (beside_running_saver)
        show_message_beside_active_window(NULL, message, SAVER_TITLE);
    else
        MessageBoxA(NULL, message, SAVER_TITLE, MB_OK);
    return -1;
}

static int compositor_gone(wayland_session *session)
{
    const int error = wl_display_get_error(session->display);
    std::fprintf(stderr, "sorvane: the Wayland compositor has gone (%s)\n",
                 error != 0 ? std::strerror(error) : "connection closed");
    return -1;
}

// Reads what the compositor sent once the wait is over, whether it was for
// the connection, a signal or the frame's time.
static bool read_events(wayland_session *session, bool prepared)
{
    if (prepared) {
        struct pollfd connection = {wl_display_get_fd(session->display), POLLIN, 0};
        if (poll(&connection, 1, 0) > 0) {
            if (wl_display_read_events(session->display) < 0)
                return false;
        } else {
            wl_display_cancel_read(session->display);
        }
    }
    return wl_display_dispatch_pending(session->display) >= 0;
}

// Draws until input or a stop signal ends the run (0), or the compositor
// goes (-1).
static int run_frames(wayland_session *session)
{
    frame_clock clock;
    start_frame_clock(&clock, wl_display_get_fd(session->display));
    bool frame_due = true;
    for (;;) {
        if (session->input_ended || stop_signal_came() != 0)
            return 0;
        if (frame_due) {
            rain_draw();
            rain_step();
        }
        draw_outputs(session, frame_due);
        while (wl_display_prepare_read(session->display) != 0)
            if (wl_display_dispatch_pending(session->display) < 0)
                return compositor_gone(session);
        if (wl_display_flush(session->display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(session->display);
            return compositor_gone(session);
        }
        frame_due = wait_for_frame(&clock);
        if (!read_events(session, true))
            return compositor_gone(session);
    }
}

static int run_on_outputs(wayland_session *session)
{
    HANDLE saver_lock = CreateMutexA(NULL, TRUE, SAVER_TITLE);
    if (saver_lock == NULL) {
        close_wayland_session(session);
        report_lock_failure(UNABLE_TO_INITIALIZE);
        return fail_start(UNABLE_TO_INITIALIZE, false);
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        close_wayland_session(session);
        report_lock_held(saver_lock, UNABLE_TO_INITIALIZE);
        return fail_start(UNABLE_TO_INITIALIZE, true);
    }
    if (!make_rain_picture()) {
        close_wayland_session(session);
        ReleaseMutex(saver_lock);
        return fail_start("Not Enough Memory for the Screen Buffer !", false);
    }
    set_up_rain_picture();
    const std::uint16_t *frame_rows[PICTURE_HEIGHT];
    rain_picture_rows(frame_rows);
    fill_masked_colours(0xFF0000, 0x00FF00, 0x0000FF, 24, xrgb_colours);
    session->frame_rows = frame_rows;
    session->colours = xrgb_colours;

    show_on_outputs(session);
    const int result = run_frames(session);
    close_wayland_session(session);
    end_rain_picture();
    ReleaseMutex(saver_lock);
    return result;
}

int run_wayland_full_screen(bool only)
{
    wayland_session session;
    char why[160];
    if (!open_wayland_session(&session, why, sizeof why)) {
        close_wayland_session(&session);
        if (!only)
            return WAYLAND_RUN_NOT_OFFERED;
        std::fprintf(stderr, "sorvane: SORVANE_DISPLAY=wayland, but the Wayland run cannot start: %s\n", why);
        return 1;
    }
    if (!catch_embedded_stop_signals()) {
        close_wayland_session(&session);
        report_failure("cannot start: no pipe for the stop signals");
        return -1;
    }
    return run_on_outputs(&session);
}
