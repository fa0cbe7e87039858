// The frame loop both Wayland runs share: the rain drawn once a frame (25 a
// second at most) and shown on the session's outputs, paced by the frame
// clock and the compositor's frame callbacks.
#ifndef SORVANE_WAYLAND_FRAMES_H
#define SORVANE_WAYLAND_FRAMES_H

#include "wayland_session.h"

enum frames_end {
    FRAMES_ENDED,            // input ended the run, the keyboard was taken away, or a stop signal came
    FRAMES_COMPOSITOR_GONE,  // the connection closed or failed
};

// Makes the rain's frame and its colours ready for the session's outputs;
// false when there is no memory for the frame.
bool prepare_wayland_frames(wayland_session *session);
frames_end run_wayland_frames(wayland_session *session);
void end_wayland_frames(void);

// Says on standard error that the compositor went, and why.
void report_compositor_gone(wayland_session *session);

#endif
