#include "wayland_run.h"

#include <windows.h>

#include <csignal>
#include <cstdio>

#include <unistd.h>

#include "../../shell/message_beside_active_window.h"
#include "../../shell/saver_title.h"
#include "../../shell/system_failure.h"
#include "frame_clock.h"
#include "wayland_frames.h"
#include "wayland_outputs.h"
#include "wayland_session.h"

static const char *const UNABLE_TO_INITIALIZE = "Unable to Initialize";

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
    if (!prepare_wayland_frames(session)) {
        close_wayland_session(session);
        ReleaseMutex(saver_lock);
        return fail_start("Not Enough Memory for the Screen Buffer !", false);
    }
    show_on_outputs(session);
    const frames_end end = run_wayland_frames(session);
    if (end == FRAMES_COMPOSITOR_GONE)
        report_compositor_gone(session);
    close_wayland_session(session);
    end_wayland_frames();
    ReleaseMutex(saver_lock);
    return end == FRAMES_ENDED ? 0 : -1;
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
