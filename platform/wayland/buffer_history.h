// What each of an output's buffers misses of the present frame. The frame's
// changes are found once a frame for every output (frame_changes.h); a
// buffer drawn two frames ago (the buffers take turns) misses the changes of
// the frame after it too. So each output keeps the changes since the frame
// in the buffer drawn last and those between the buffer drawn before it and
// that one, and redraws in a buffer only what it misses: all of the picture
// when the buffer was never drawn, or the lists ran out of room.
#ifndef SORVANE_BUFFER_HISTORY_H
#define SORVANE_BUFFER_HISTORY_H

#include <cstdint>

#include "frame_changes.h"
#include "frame_scaler.h"
#include "picture_fit.h"

// Two frames' worth of changes; beyond that the whole picture is redrawn.
#define HISTORY_ROOM (2 * MAX_FRAME_CHANGES)

// Areas of the frame, which may overlap.
struct change_list {
    bool whole = true;  // everything: not known, or too many areas
    int count = 0;
    long pixels = 0;  // the areas' sizes added up
    picture_place areas[HISTORY_ROOM];
};

struct buffer_history {
    int last_slot = -1;    // the buffer drawn last; -1 when none
    int slot_before = -1;  // the one drawn before it, holding an older frame; -1 when none
    change_list since_last;   // from the frame in last_slot to the present one
    change_list before_last;  // from the frame in slot_before to that in last_slot
    change_list redraw;       // what the buffer being drawn misses
};

// Every buffer counts as never drawn (they are new, or their size changed).
void forget_buffers(buffer_history *history);

// A new frame was made, with these changes from the one before; null when
// they are not known.
void note_frame_changes(buffer_history *history, const frame_changes *changes);

// Whether the changes are best taken as the whole picture.
bool whole_picture(const change_list &changes);

// Scales into the buffer `slot` what it misses of the frame, and counts it
// drawn. `pixels` is the buffer's pixel at the scaler's shown corner, 4 bytes
// a pixel, `stride` bytes a row. Changes since the frame the compositor has
// are `since_last` until then: read them before.
void redraw_slot(buffer_history *history, int slot, const frame_scaler &scaler,
                 const std::uint16_t *const *frame_rows, const std::uint32_t *colours, unsigned char *pixels,
                 int stride);

#endif
