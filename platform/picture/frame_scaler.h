// Our own scaling, for where the X server cannot scale: the 16-bit frame
// turned into the window's pixels through a colour table and scaled to its
// place by nearest neighbour, into a buffer of the size of the part of the
// place that is shown.
#ifndef SORVANE_FRAME_SCALER_H
#define SORVANE_FRAME_SCALER_H

#include <cstdint>
#include <vector>

#include "picture_fit.h"

struct frame_scaler {
    picture_place place;  // the whole picture, in the window
    picture_place shown;  // the part of the place that can be seen, drawn; may be empty
    std::vector<std::int32_t> source_x;  // the frame's column under each column shown
    std::vector<std::int32_t> source_y;  // the frame's row under each row shown
};

// For a window of that size of which the area `visible` can be seen.
// Allocates: called at the start and when the window's size or the part of
// it that can be seen changes, never per frame.
void prepare_scaler(frame_scaler *scaler, int window_width, int window_height, const picture_place &visible);

// Writes the shown part's pixels: `frame_rows` are the 640 by 480 frame's rows of
// 16-bit pixels, `colours` gives the window's pixel for each 16-bit value,
// `pixels` has `stride` bytes a row and `bytes_per_pixel` (1 to 4) bytes a
// pixel, in the machine's own byte order.
void scale_frame(const frame_scaler &scaler, const std::uint16_t *const *frame_rows, const std::uint32_t *colours,
                 unsigned char *pixels, int stride, int bytes_per_pixel);

#endif
