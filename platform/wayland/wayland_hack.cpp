#include "wayland_hack.h"

#include <allegro.h>

#include <cstdio>

#include "../../shell/system_failure.h"
#include "frame_clock.h"
#include "process_stop_signals.h"
#include "wayland_frames.h"
#include "wayland_outputs.h"
#include "wayland_session.h"

int run_wayland_hack(const char *output_name)
{
    if (!catch_embedded_stop_signals()) {
        report_failure("cannot start: no pipe for the stop signals");
        return -1;
    }
    wayland_session session;
    session.background = true;
    session.only_output = output_name != nullptr && output_name[0] != 0 ? output_name : nullptr;
    char why[160];
    if (!open_wayland_session(&session, why, sizeof why)) {
        const bool connected = session.display != nullptr;
        close_wayland_session(&session);
        std::fprintf(stderr, "sorvane: cannot start: %s\n", why);
        return connected ? -1 : 1;
    }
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
