// What the Wayland run holds of the compositor: the connection, the globals
// it binds, one record per output and per seat.
#ifndef SORVANE_WAYLAND_SESSION_H
#define SORVANE_WAYLAND_SESSION_H

#include <cstdint>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "buffer_history.h"
#include "ending_keys.h"
#include "frame_changes.h"
#include "frame_scaler.h"
#include "picture_fit.h"
#include "shm_buffers.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct wayland_session;

struct wayland_output {
    wayland_session *session = nullptr;
    std::uint32_t name = 0;  // the registry's
    wl_output *output = nullptr;
    std::uint32_t version = 0;
    // As the output last described itself (complete at its first done).
    bool described = false;
    int scale = 1;
    int mode_width = 0;
    int mode_height = 0;
    int transform = 0;
    char output_name[64] = "";  // from version 4

    wl_surface *surface = nullptr;
    zwlr_layer_surface_v1 *layer = nullptr;
    bool configured = false;
    int surface_width = 0;
    int surface_height = 0;
    bool needs_sizing = false;  // configured, or its scale changed, since the buffers were made
    bool draw_now = false;      // a configure waits for its frame
    bool unusable = false;      // closed by the compositor, or no buffers: shows nothing more

    shm_buffers buffers;
    frame_scaler scaler;
    buffer_history history;  // what each buffer misses of the frame
    wl_callback *frame_callback = nullptr;  // the last frame not shown yet
};

struct wayland_seat {
    wayland_session *session = nullptr;
    std::uint32_t name = 0;
    wl_seat *seat = nullptr;
    std::uint32_t version = 0;  // as bound
    wl_keyboard *keyboard = nullptr;
    key_set modifier_keys;  // by the keyboard's keymap: they alone do not end the run
    wl_pointer *pointer = nullptr;
    wl_touch *touch = nullptr;
    // Where the pointer came onto our surface, in whole pixels as the X11
    // run reads it: a motion to another pixel is a move.
    bool pointer_entered = false;
    int start_x = 0;
    int start_y = 0;
    // The keyboard on our surface (which), since when it came, and for how
    // many frames it has been away since it left.
    bool keyboard_came = false;
    bool keyboard_on = false;
    wl_surface *keyboard_surface = nullptr;
    int keyboard_away_frames = 0;
};

struct wayland_session {
    // Set before it opens. The display hack: behind the desktop's windows
    // (the background layer), without the keyboard or any input, on the
    // output named `only_output` (every output when null).
    bool background = false;
    const char *only_output = nullptr;

    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_compositor *compositor = nullptr;
    std::uint32_t compositor_version = 0;
    wl_shm *shm = nullptr;
    zwlr_layer_shell_v1 *layer_shell = nullptr;
    std::uint32_t layer_shell_version = 0;
    std::vector<std::unique_ptr<wayland_output>> outputs;
    std::vector<std::unique_ptr<wayland_seat>> seats;
    bool showing = false;      // surfaces are made for outputs
    bool input_ended = false;  // a key, a move, a button or a touch came
    // What every output shows.
    const std::uint16_t *const *frame_rows = nullptr;
    const std::uint32_t *colours = nullptr;
    // What changed in the frame since the one before, found once a frame for
    // every output; without memory for it every frame counts as new.
    frame_changes changes;
    bool changes_known = false;
};

enum wayland_opening {
    WAYLAND_OPENED,
    WAYLAND_UNREACHABLE,  // no connection: none named, or nothing answers where it is named
    WAYLAND_LACKING,      // the compositor lacks what the run needs (the layer shell among it)
    WAYLAND_GONE,         // the connection closed or failed while the compositor was asked
    WAYLAND_STOPPED,      // a stop signal came while the compositor had not answered
};

// Connects (WAYLAND_DISPLAY, or a connection handed over in WAYLAND_SOCKET)
// and binds the globals; `why` says why it did not open (one line, with
// the values of the environment made printable). Every wait on the
// compositor also ends on a stop signal: catch_embedded_stop_signals comes
// first.
wayland_opening open_wayland_session(wayland_session *session, char *why, std::size_t why_size);
void close_wayland_session(wayland_session *session);

#endif
