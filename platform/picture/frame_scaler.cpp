/*
 * Draws the 16-bit frame from two arrays that prepare_scaler fills, one for columns and one for
 * rows, which tell where each frame pixel's run of shown pixels begins. scaled_area reads from
 * them where a frame area lands, and the drawing calls pass that area down through scale_area_to,
 * which picks the pixel size, to scale_row, which picks the scale. Both are template arguments by
 * then, so the inner loops do not test for them at run time. prepare_scaler has to come before any
 * drawing.
 */
#include "frame_scaler.h"

#include <cstring>

// Fills `start` (size + 1 entries) for an axis of the frame of `picture_size`
// pixels shown at `place_size` pixels, of which `shown_size` pixels from
// `shown_offset` on are drawn.
static void fill_starts(std::int32_t *start, int picture_size, int place_size, int shown_offset, int shown_size)
{
    // The next entry of `start` to fill; it only moves forward, so the two nested loops together
    // pass over the axis once.
    int frame_pixel = 0;
    for (int pixel = 0; pixel < shown_size; pixel++) {
        // Nearest neighbour never goes back: each frame pixel's window
        // pixels follow one another.
        const int under = picture_pixel_under(shown_offset + pixel, place_size, picture_size);
        // Frame pixels that are skipped get the same start as the one after them, and so an empty
        // run. At half size, window pixel 0 shows frame pixel 1 and window pixel 1 shows frame
        // pixel 3: start[0] and start[1] are 0, start[2] and start[3] are 1. Those hidden before
        // the shown part get 0 in the same way.
        while (frame_pixel <= under)
            start[frame_pixel++] = pixel;
    }
    // Closes the last shown run at the edge, and gives the frame pixels beyond it empty runs. When
    // nothing is shown, this fills the entire array with 0.
    while (frame_pixel <= picture_size)
        start[frame_pixel++] = shown_size;
}

void prepare_scaler(frame_scaler *scaler, int window_width, int window_height, const picture_place &visible)
{
    const picture_place place = fit_picture(window_width, window_height);
    const picture_place shown = common_area(place, visible);
    scaler->place = place;
    scaler->shown = shown;
    // The offsets turn window positions into positions within the place. When nothing is visible
    // `shown` is all 0 and the offset may be negative, but it goes unused as the size is 0.
    fill_starts(scaler->column_start, PICTURE_WIDTH, place.width, shown.left - place.left, shown.width);
    fill_starts(scaler->row_start, PICTURE_HEIGHT, place.height, shown.top - place.top, shown.height);
    // One frame column cut by the edge is enough to lose the whole scale: at 1280 wide with the
    // leftmost window column hidden, the first run is 1 and the next is 2, so whole_scale becomes
    // 0. Only columns are compared, because rows are drawn from row_start at any scale.
    const int scale = scaler->column_start[1] - scaler->column_start[0];
    scaler->whole_scale = scale;
    for (int column = 0; column < PICTURE_WIDTH; column++)
        if (scaler->column_start[column + 1] - scaler->column_start[column] != scale)
            scaler->whole_scale = 0;
}

picture_place scaled_area(const frame_scaler &scaler, const picture_place &frame_area)
{
    const picture_place frame{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    // Keeps the indexes below within the arrays: left + width is at most PICTURE_WIDTH, which is
    // the extra last entry.
    const picture_place inside = common_area(frame_area, frame);
    picture_place area;
    if (inside.width == 0)
        return area;
    area.left = scaler.column_start[inside.left];
    area.top = scaler.row_start[inside.top];
    // A difference of two starts rather than a width times a scale, so that neighbouring frame
    // areas meet with no gap or overlap even where the runs differ in length.
    area.width = scaler.column_start[inside.left + inside.width] - area.left;
    area.height = scaler.row_start[inside.top + inside.height] - area.top;
    // An area can have columns but no rows, or the reverse, when it is scaled away or hidden along
    // one axis. Both sizes are cleared then, so that callers need to test the width alone.
    if (area.width == 0 || area.height == 0)
        area = picture_place{};
    return area;
}

template <int Bytes>
static inline void put_pixel(unsigned char *at, std::uint32_t pixel)
{
    if (Bytes == 3) {
        at[0] = static_cast<unsigned char>(pixel);
        at[1] = static_cast<unsigned char>(pixel >> 8);
        at[2] = static_cast<unsigned char>(pixel >> 16);
    } else if (Bytes == 1) {
        *at = static_cast<unsigned char>(pixel);
    } else if (Bytes == 2) {
        // Narrowed first so that memcpy takes the low 16 bits in either byte order. memcpy also
        // allows a row that starts at an address not aligned for the pixel's type.
        const std::uint16_t narrow = static_cast<std::uint16_t>(pixel);
        std::memcpy(at, &narrow, 2);
    } else {
        std::memcpy(at, &pixel, 4);
    }
}

// Any scale: each frame column's run of window columns, however long.
template <int Bytes>
static void scale_row_runs(const std::uint16_t *source, const std::int32_t *column_start, int first_column,
                           int end_column, const std::uint32_t *colours, unsigned char *row)
{
    for (int column = first_column; column < end_column; column++) {
        const int run = column_start[column + 1] - column_start[column];
        // Scaled away or out of sight: `row` must not move, as the next visible column goes here.
        if (run == 0)
            continue;
        const std::uint32_t pixel = colours[source[column]];
        for (int copy = 0; copy < run; copy++, row += Bytes)
            put_pixel<Bytes>(row, pixel);
    }
}

// A pixel of 1, 2 or 4 bytes repeated through 8 bytes.
template <int Bytes>
static inline std::uint64_t repeated(std::uint32_t pixel)
{
    // The multiplication puts a copy in each slot: 0x1234 in two bytes becomes 0x1234123412341234.
    // The mask drops higher bits, which would otherwise add into the neighbouring copy.
    if (Bytes == 1)
        return (pixel & 0xFFu) * 0x0101010101010101ull;
    if (Bytes == 2)
        return (pixel & 0xFFFFu) * 0x0001000100010001ull;
    return static_cast<std::uint64_t>(pixel) * 0x0000000100000001ull;
}

// A whole-number scale: every frame pixel's run is `Copies` pixels, written
// 8 bytes at a time (a length known here, so the copies become plain
// stores, aligned or not).
template <int Bytes, int Copies>
static void scale_row_whole(const std::uint16_t *source, int first_column, int end_column,
                            const std::uint32_t *colours, unsigned char *row)
{
    // For example, 4 bytes at scale 3 make 12: one store of 8 and one of 4. With 2 bytes at scale
    // 3 there are 6, and only the shorter store is made.
    constexpr int run_bytes = Bytes * Copies;
    for (int column = first_column; column < end_column; column++, row += run_bytes) {
        const std::uint64_t wide = repeated<Bytes>(colours[source[column]]);
        int written = 0;
        for (; written + 8 <= run_bytes; written += 8)
            std::memcpy(row + written, &wide, 8);
        // The rest can start again from the first byte of `wide`, because 8 is a multiple of the
        // pixel sizes used here (1, 2 and 4).
        if (run_bytes % 8 != 0)
            std::memcpy(row + written, &wide, run_bytes % 8);
    }
}

// Three bytes a pixel: at scale 1 byte by byte; at larger ones each pixel is
// stored as four bytes, the fourth overwritten by the next pixel, but for
// the row's last pixel (which measured faster there, and slower at 1).
template <int Copies>
static void scale_row_whole_packed(const std::uint16_t *source, int first_column, int end_column,
                                   const std::uint32_t *colours, unsigned char *row)
{
    if (Copies == 1) {
        for (int column = first_column; column < end_column; column++, row += 3)
            put_pixel<3>(row, colours[source[column]]);
        return;
    }
    // The last pixel is read separately below, at end_column - 1, which an empty range does not
    // have.
    if (first_column == end_column)
        return;
    // Stops one column early: a four-byte store for the row's last pixel would write one byte past
    // the row's end, into the next row or beyond the buffer.
    for (int column = first_column; column < end_column - 1; column++) {
        const std::uint32_t pixel = colours[source[column]];
        const unsigned char bytes[4] = {static_cast<unsigned char>(pixel), static_cast<unsigned char>(pixel >> 8),
                                        static_cast<unsigned char>(pixel >> 16), 0};
        for (int copy = 0; copy < Copies; copy++, row += 3)
            std::memcpy(row, bytes, 4);
    }
    const std::uint32_t last = colours[source[end_column - 1]];
    for (int copy = 0; copy < Copies; copy++, row += 3)
        put_pixel<3>(row, last);
}

// Three-byte pixels go their own way because 8 bytes do not hold a whole number of them, so a
// repeated 8-byte pattern would fall out of step.
template <int Bytes, int Copies>
static void scale_row_at(const std::uint16_t *source, int first_column, int end_column,
                         const std::uint32_t *colours, unsigned char *row)
{
    if (Bytes == 3)
        scale_row_whole_packed<Copies>(source, first_column, end_column, colours, row);
    else
        scale_row_whole<Bytes, Copies>(source, first_column, end_column, colours, row);
}

template <int Bytes>
static void scale_row(const frame_scaler &scaler, const std::uint16_t *source, int first_column, int end_column,
                      const std::uint32_t *colours, unsigned char *row)
{
    // The fast cases need no column_start, as each run has the same length. Runs of mixed length
    // (0) and scales from 5 up fall through to the general loop.
    switch (scaler.whole_scale) {
    case 1:
        scale_row_at<Bytes, 1>(source, first_column, end_column, colours, row);
        return;
    case 2:
        scale_row_at<Bytes, 2>(source, first_column, end_column, colours, row);
        return;
    case 3:
        scale_row_at<Bytes, 3>(source, first_column, end_column, colours, row);
        return;
    case 4:
        scale_row_at<Bytes, 4>(source, first_column, end_column, colours, row);
        return;
    default:
        break;
    }
    scale_row_runs<Bytes>(source, scaler.column_start, first_column, end_column, colours, row);
}

// Writes the frame's area `frame_area`, scaled to `area`, with the area's
// top left pixel at `corner`.
template <int Bytes>
static void scale_rows(const frame_scaler &scaler, const std::uint16_t *const *frame_rows,
                       const std::uint32_t *colours, unsigned char *corner, int stride, const picture_place &frame_area,
                       const picture_place &area)
{
    const std::size_t row_bytes = static_cast<std::size_t>(area.width) * Bytes;
    const int end_column = frame_area.left + frame_area.width;
    for (int frame_row = frame_area.top; frame_row < frame_area.top + frame_area.height; frame_row++) {
        // row_start counts from the top of the shown part, while `corner` is the top of this area.
        // At scale 2 with an area from frame row 10, row_start gives 20 and 22 and area.top is 20,
        // so the rows written are 0 and 1.
        const int first = scaler.row_start[frame_row] - area.top;
        const int end = scaler.row_start[frame_row + 1] - area.top;
        if (first == end)
            continue;
        // Widened before the multiplication, so that the offset into a large buffer is not
        // computed in int.
        unsigned char *row = corner + static_cast<std::ptrdiff_t>(first) * stride;
        scale_row<Bytes>(scaler, frame_rows[frame_row], frame_area.left, end_column, colours, row);
        // The other rows under the same frame row are the same: copied.
        for (int y = first + 1; y < end; y++)
            std::memcpy(corner + static_cast<std::ptrdiff_t>(y) * stride, row, row_bytes);
    }
}

// Writes the frame's area `frame_area`, which lies at `area` once scaled,
// with that area's top left pixel at `corner`.
static void scale_area_to(const frame_scaler &scaler, const std::uint16_t *const *frame_rows,
                          const std::uint32_t *colours, unsigned char *corner, int stride, int bytes_per_pixel,
                          const picture_place &frame_area, const picture_place &area)
{
    const picture_place frame{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    // scaled_area clipped its own copy only; the loops below index the frame's rows and columns,
    // so they need the same clipping.
    const picture_place inside = common_area(frame_area, frame);
    switch (bytes_per_pixel) {
    case 1:
        scale_rows<1>(scaler, frame_rows, colours, corner, stride, inside, area);
        break;
    case 2:
        scale_rows<2>(scaler, frame_rows, colours, corner, stride, inside, area);
        break;
    case 3:
        scale_rows<3>(scaler, frame_rows, colours, corner, stride, inside, area);
        break;
    default:
        scale_rows<4>(scaler, frame_rows, colours, corner, stride, inside, area);
        break;
    }
}

void scale_area_alone(const frame_scaler &scaler, const std::uint16_t *const *frame_rows,
                      const std::uint32_t *colours, unsigned char *corner, int stride, int bytes_per_pixel,
                      const picture_place &frame_area)
{
    const picture_place area = scaled_area(scaler, frame_area);
    if (area.width != 0)
        scale_area_to(scaler, frame_rows, colours, corner, stride, bytes_per_pixel, frame_area, area);
}

picture_place scale_frame_area(const frame_scaler &scaler, const std::uint16_t *const *frame_rows,
                               const std::uint32_t *colours, unsigned char *pixels, int stride, int bytes_per_pixel,
                               const picture_place &frame_area)
{
    const picture_place area = scaled_area(scaler, frame_area);
    if (area.width == 0)
        return area;
    // Moves from the buffer's start to the area's corner: with a stride of 5120 and 4 bytes a
    // pixel, an area at left 20, top 10 begins at byte 51280.
    unsigned char *corner = pixels + static_cast<std::ptrdiff_t>(area.top) * stride +
                            static_cast<std::ptrdiff_t>(area.left) * bytes_per_pixel;
    scale_area_to(scaler, frame_rows, colours, corner, stride, bytes_per_pixel, frame_area, area);
    return area;
}

void scale_frame(const frame_scaler &scaler, const std::uint16_t *const *frame_rows, const std::uint32_t *colours,
                 unsigned char *pixels, int stride, int bytes_per_pixel)
{
    // Parts of the frame that are out of sight need no handling here: their runs are empty.
    const picture_place frame{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    scale_frame_area(scaler, frame_rows, colours, pixels, stride, bytes_per_pixel, frame);
}
