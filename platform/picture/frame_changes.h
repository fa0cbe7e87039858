// What changed in the 640 by 480 frame since the last one: a short list of
// areas of the frame (never of the scaled picture) that hold every changed
// pixel, for a presenter that sends only those. The frame is cut into
// bands of columns; in each band the runs of changed rows become areas
// (short gaps of unchanged rows spanned, a band's runs beyond its share
// merged into its last one), and neighbouring bands with the same run
// become one area. So the list never grows past MAX_FRAME_CHANGES.
#ifndef SORVANE_FRAME_CHANGES_H
#define SORVANE_FRAME_CHANGES_H

#include <cstdint>
#include <memory>

#include "picture_fit.h"

// Bands a glyph column wide: the rain's columns are about 9 pixels apart, and
// wider bands took in most of the frame each frame (8 pixels: 58% of it).
#define CHANGE_BAND_WIDTH 8
#define CHANGE_BANDS (PICTURE_WIDTH / CHANGE_BAND_WIDTH)
#define CHANGE_RUNS_PER_BAND 4
#define MAX_FRAME_CHANGES (CHANGE_BANDS * CHANGE_RUNS_PER_BAND)
// Rows without change inside a run that are sent rather than split it: a
// request costs more than a few rows of pixels.
#define CHANGE_ROW_GAP 8
// Beyond this share of the frame, changed areas are drawn as the whole
// picture: a few long copies then cost less than many short ones.
#define CHANGES_UP_TO_PERCENT 80

struct frame_changes {
    std::unique_ptr<std::uint16_t[]> last;  // the frame last compared, row after row
    bool last_known = false;          // false: the next frame is wholly new
    int count = 0;
    picture_place areas[MAX_FRAME_CHANGES];
    long changed_pixels = 0;  // the areas' sizes added up
};

// Makes room for the last frame (allocates: once, before the frames); false
// when there is no memory for it.
bool prepare_frame_changes(frame_changes *changes);

// The next frame counts as wholly changed (the first frame, and after
// what was shown was lost: an expose, a new size).
void forget_last_frame(frame_changes *changes);

// Compares the frame given by its rows of 16-bit pixels with the last one
// and keeps it as the last: `areas` then hold every pixel that differs (the
// whole frame when the last was not known), none when nothing did.
void find_frame_changes(frame_changes *changes, const std::uint16_t *const *frame_rows);

// Whether areas of that many frame pixels in all are better drawn as the
// whole picture.
bool mostly_changed(long changed_pixels);

#endif
