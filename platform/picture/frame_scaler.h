// Our own scaling, for where the display server cannot scale: the 16-bit
// frame turned into the window's pixels through a colour table and scaled to
// its place by nearest neighbour, into a buffer of the size of the part of
// the place that is shown. Each frame pixel is looked up once a frame row and
// written as its whole run of window pixels; each row of window pixels is
// built once and copied to the rows under the same frame row.
#ifndef SORVANE_FRAME_SCALER_H
#define SORVANE_FRAME_SCALER_H

#include <cstdint>

#include "picture_fit.h"

struct frame_scaler {
    picture_place place;  // the whole picture, in the window
    picture_place shown;  // the part of the place that can be seen, drawn; may be empty
    // The first column of the shown part under each frame column, counted
    // from the shown part's left, and after the last one the shown part's
    // width: a frame column covers the columns up to the next one's start
    // (none when scaled down past it or out of sight). Rows alike.
    std::int32_t column_start[PICTURE_WIDTH + 1];
    std::int32_t row_start[PICTURE_HEIGHT + 1];
    // The number of window columns of every frame column when all have the
    // same (a whole-number scale, all of the picture shown); 0 otherwise.
    int whole_scale;
};

// For a window of that size of which the area `visible` can be seen.
// Called at the start and when the window's size or the part of it that can
// be seen changes.
void prepare_scaler(frame_scaler *scaler, int window_width, int window_height, const picture_place &visible);

// Where the frame's area `frame_area` (in frame pixels) lies in the shown
// part's buffer, in its pixels from its top left corner; empty when none of
// it is shown.
picture_place scaled_area(const frame_scaler &scaler, const picture_place &frame_area);

// Writes the shown pixels of the frame's area `frame_area` (see
// scaled_area): `frame_rows` are the 640 by 480 frame's rows of 16-bit
// pixels, `colours` gives the window's pixel for each 16-bit value, `pixels`
// is the shown part's buffer, with `stride` bytes a row and
// `bytes_per_pixel` (1 to 4) bytes a pixel, in the machine's own byte order
// (three bytes lowest first). Returns where they went: scaled_area.
picture_place scale_frame_area(const frame_scaler &scaler, const std::uint16_t *const *frame_rows,
                               const std::uint32_t *colours, unsigned char *pixels, int stride,
                               int bytes_per_pixel, const picture_place &frame_area);

// The same pixels into a buffer of the scaled area's own size, with the
// area's top left pixel at `corner`.
void scale_area_alone(const frame_scaler &scaler, const std::uint16_t *const *frame_rows,
                      const std::uint32_t *colours, unsigned char *corner, int stride, int bytes_per_pixel,
                      const picture_place &frame_area);

// The same for the whole frame.
void scale_frame(const frame_scaler &scaler, const std::uint16_t *const *frame_rows, const std::uint32_t *colours,
                 unsigned char *pixels, int stride, int bytes_per_pixel);

#endif
