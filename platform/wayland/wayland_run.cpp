#include "wayland_run.h"

#include <windows.h>

#include <csignal>
#include <cstdio>

#include <unistd.h>

#include "../../shell/message_beside_active_window.h"
#include "../../shell/saver_title.h"
#include "../../shell/system_failure.h"
#include "frame_clock.h"
#include "process_stop_signals.h"
#include "x_display.h"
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
static int fail_start(const char *message, HWND owner, bool beside_running_saver)
{
    if (stop_signal_came() != 0)
        return -1;
    std::signal(SIGTERM, on_stop_signal_in_box);
    std::signal(SIGINT, on_stop_signal_in_box);
    std::signal(SIGHUP, on_stop_signal_in_box);
    if (stop_signal_came() != 0)
        return -1;
    if (beside_running_saver)
        show_message_beside_active_window(owner, message, SAVER_TITLE);
    else
        MessageBoxA(owner, message, SAVER_TITLE, MB_OK);
    return -1;
}

static int run_on_outputs(wayland_session *session, HANDLE saver_lock, HWND owner)
{
    if (!prepare_wayland_frames(session)) {
        close_wayland_session(session);
        ReleaseMutex(saver_lock);
        return fail_start("Not Enough Memory for the Screen Buffer !", owner, false);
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

// The lock comes first, as in the X11 run: a second start says so without a
// word to the compositor, whatever state that is in.
int run_wayland_full_screen(bool only, HWND owner)
{
    if (!catch_embedded_stop_signals()) {
        report_failure("cannot start: no pipe for the stop signals");
        return -1;
    }
    HANDLE saver_lock = CreateMutexA(NULL, TRUE, SAVER_TITLE);
    if (saver_lock == NULL) {
        report_lock_failure(UNABLE_TO_INITIALIZE);
        return fail_start(UNABLE_TO_INITIALIZE, owner, false);
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        report_lock_held(saver_lock, UNABLE_TO_INITIALIZE);
        return fail_start(UNABLE_TO_INITIALIZE, owner, true);
    }
    wayland_session session;
    char why[256];
    const wayland_opening opening = open_wayland_session(&session, why, sizeof why);
    if (opening == WAYLAND_OPENED)
        return run_on_outputs(&session, saver_lock, owner);
    close_wayland_session(&session);
    ReleaseMutex(saver_lock);
    CloseHandle(saver_lock);
    catch_stop_signals_again();
    // A stop at any moment of the start ends the run as one in its loop does.
    if (opening == WAYLAND_STOPPED || stop_signal_came() != 0)
        return 0;
    if (opening == WAYLAND_GONE) {
        std::fprintf(stderr, "sorvane: cannot start: %s\n", why);
        return -1;
    }
    if (only) {
        std::fprintf(stderr, "sorvane: SORVANE_DISPLAY=wayland, but the Wayland run cannot start: %s\n", why);
        return 1;
    }
    // The X11 run takes the stop signals over, and the lock; why Wayland was
    // not used is said only if X11 cannot start either.
    note_wayland_unavailable(why);
    return WAYLAND_RUN_NOT_OFFERED;
}
