// Our own scaling, for where the X server cannot scale: the 16-bit frame
// turned into the window's pixels through a colour table and scaled to its
// place by nearest neighbour, into a buffer of the place's size.
#ifndef SORVANE_FRAME_SCALER_H
#define SORVANE_FRAME_SCALER_H

#include <cstdint>
#include <vector>

#include "picture_fit.h"

struct frame_scaler {
    picture_place place;
    std::vector<std::int32_t> source_x;  // the frame's column under each column of the place
    std::vector<std::int32_t> source_y;  // the frame's row under each row of the place
};

// For a window of that size. Allocates: called at the start and when the
// window's size changes, never per frame.
void prepare_scaler(frame_scaler *scaler, int window_width, int window_height);

// Writes the place's pixels: `frame_rows` are the 640 by 480 frame's rows of
// 16-bit pixels, `colours` gives the window's pixel for each 16-bit value,
// `pixels` has `stride` bytes a row and `bytes_per_pixel` (1 to 4) bytes a
// pixel, in the machine's own byte order.
void scale_frame(const frame_scaler &scaler, const std::uint16_t *const *frame_rows, const std::uint32_t *colours,
                 unsigned char *pixels, int stride, int bytes_per_pixel);

#endif
