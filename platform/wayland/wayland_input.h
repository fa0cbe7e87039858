// The input that ends the run: a key pressed, the pointer moved from where
// it came onto a surface, a button, a scroll, a touch (session->input_ended).
#ifndef SORVANE_WAYLAND_INPUT_H
#define SORVANE_WAYLAND_INPUT_H

#include "wayland_session.h"

// What each device's events do; their data is the seat's wayland_seat.
extern const wl_keyboard_listener ending_keyboard_listener;
extern const wl_pointer_listener ending_pointer_listener;
extern const wl_touch_listener ending_touch_listener;

void add_seat(wayland_session *session, std::uint32_t name, std::uint32_t version);
bool remove_seat(wayland_session *session, std::uint32_t name);
void remove_all_seats(wayland_session *session);

#endif
