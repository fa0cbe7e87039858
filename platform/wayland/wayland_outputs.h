// Outputs and their surfaces: one overlay layer surface per output, anchored
// to its four edges, above every panel, taking the keyboard; the picture
// fitted to it in buffer pixels and drawn there once a frame at most, while
// the compositor shows it.
#ifndef SORVANE_WAYLAND_OUTPUTS_H
#define SORVANE_WAYLAND_OUTPUTS_H

#include "wayland_session.h"

// A wl_output the registry announced; its surface comes once it has
// described itself and the session shows.
void add_output(wayland_session *session, std::uint32_t name, std::uint32_t version);
// False when the name was no output's.
bool remove_output(wayland_session *session, std::uint32_t name);

// Whether the session shows on the output: every one, or the one named (an
// output that cannot say its name, before version 4, counts as named).
bool output_wanted(const wayland_session *session, const wayland_output *record);

// Makes the surfaces of the outputs that have none yet.
void show_on_outputs(wayland_session *session);

// Sizes the outputs configured anew and draws the ones that wait for their
// first frame; with `frame_due`, every output the compositor has shown the
// last frame of gets the new one too.
void draw_outputs(wayland_session *session, bool frame_due);

void remove_all_outputs(wayland_session *session);

#endif
