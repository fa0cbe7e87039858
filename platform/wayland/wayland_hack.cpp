#include "wayland_hack.h"

#include <allegro.h>

#include <cstdio>
#include <string>

#include "../../shell/system_failure.h"
#include "frame_clock.h"
#include "printable_text.h"
#include "process_stop_signals.h"
#include "wayland_frames.h"
#include "wayland_outputs.h"
#include "wayland_session.h"

// A locker names the output it runs us for; one the compositor does not have
// (gone since, or a name mistyped in a command) shows nothing. That is said,
// and the run goes on: the output may come back, and the locker, which owns
// the screen, ends its background programs itself; one that ended would
// leave the locker's own background there, or have it started again.
static void say_if_output_missing(const wayland_session &session)
{
    if (session.only_output == nullptr)
        return;
    for (const auto &record : session.outputs)
        if (output_wanted(&session, record.get()))
            return;
    std::string names;
    char printable[96];
    for (const auto &record : session.outputs) {
        printable_text(record->output_name, printable, sizeof printable);
        names += (names.empty() ? "\"" : ", \"") + std::string(printable) + "\"";
    }
    printable_text(session.only_output, printable, sizeof printable);
    std::fprintf(stderr,
                 "sorvane: the compositor has no output named \"%s\" (SWAYLOCK_PLUGIN_OUTPUT_NAME); it has %s. "
                 "Nothing shows until that output comes\n",
                 printable, names.empty() ? "none" : names.c_str());
}

int run_wayland_hack(const char *output_name)
{
    if (!catch_embedded_stop_signals()) {
        report_failure("cannot start: no pipe for the stop signals");
        return -1;
    }
    wayland_session session;
    session.background = true;
    session.only_output = output_name != nullptr && output_name[0] != 0 ? output_name : nullptr;
    char why[256];
    const wayland_opening opening = open_wayland_session(&session, why, sizeof why);
    if (opening != WAYLAND_OPENED) {
        close_wayland_session(&session);
        if (opening == WAYLAND_STOPPED)
            end_by_signal(stop_signal_came());
        std::fprintf(stderr, "sorvane: cannot start: %s\n", why);
        return opening == WAYLAND_UNREACHABLE ? 1 : -1;
    }
    say_if_output_missing(session);
    if (!prepare_wayland_frames(&session)) {
        close_wayland_session(&session);
        report_failure("cannot start: not enough memory for the 640 by 480 frame");
        return -1;
    }
    show_on_outputs(&session);
    // The host closing the connection is how it ends its background programs.
    run_wayland_frames(&session);
    close_wayland_session(&session);
    end_wayland_frames();
    const int stopped_by = stop_signal_came();
    if (stopped_by != 0) {
        allegro_exit();
        end_by_signal(stopped_by);
    }
    return 0;
}
