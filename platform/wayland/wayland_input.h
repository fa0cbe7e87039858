// The input that ends the run: a key pressed, the pointer moved from where
// it came onto a surface, a button, a scroll, a touch (session->input_ended).
#ifndef SORVANE_WAYLAND_INPUT_H
#define SORVANE_WAYLAND_INPUT_H

#include "wayland_session.h"

void add_seat(wayland_session *session, std::uint32_t name, std::uint32_t version);
bool remove_seat(wayland_session *session, std::uint32_t name);
void remove_all_seats(wayland_session *session);

#endif
