// The input that ends the run: a key pressed (not a modifier or lock key
// alone), the pointer moved to another pixel than where it came onto a
// surface, a button, a touch (session->input_ended); and the keyboard taken
// away by another program, as when a locker starts (keyboard_taken_away).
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

// How long the keyboard may be away from the run's surfaces, in frames (40
// ms apart or more), before it counts as taken: the compositor moves
// it between them as it maps them, and back to them when a locker that
// cannot take it from them starts (sway 1.7), within milliseconds.
#define KEYBOARD_AWAY_FRAMES 10

// A layer surface the compositor closed: a keyboard on it is no longer ours.
void keyboard_surface_closed(wayland_session *session, wl_surface *surface);
// Called once a frame: true when a seat's keyboard, once on the run's
// surfaces, has been away for longer than KEYBOARD_AWAY_FRAMES frames.
bool keyboard_taken_away(wayland_session *session);

#endif
