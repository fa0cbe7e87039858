#include "frame_scaler.h"

#include <cstring>

void prepare_scaler(frame_scaler *scaler, int window_width, int window_height, const picture_place &visible)
{
    const picture_place place = fit_picture(window_width, window_height);
    const picture_place shown = common_area(place, visible);
    scaler->place = place;
    scaler->shown = shown;
    // Sized anew, not resized: a smaller part keeps no larger buffers.
    std::vector<std::int32_t>(static_cast<std::size_t>(shown.width)).swap(scaler->source_x);
    std::vector<std::int32_t>(static_cast<std::size_t>(shown.height)).swap(scaler->source_y);
    for (int x = 0; x < shown.width; x++)
        scaler->source_x[static_cast<std::size_t>(x)] =
            picture_pixel_under(shown.left - place.left + x, place.width, PICTURE_WIDTH);
    for (int y = 0; y < shown.height; y++)
        scaler->source_y[static_cast<std::size_t>(y)] =
            picture_pixel_under(shown.top - place.top + y, place.height, PICTURE_HEIGHT);
}

template <typename Pixel>
static void scale_row(const std::uint16_t *source, const std::int32_t *source_x, int width,
                      const std::uint32_t *colours, unsigned char *row)
{
    // Rows need not start on a pixel's alignment: each pixel is copied in
    // (a plain store where they do).
    for (int x = 0; x < width; x++) {
        const Pixel pixel = static_cast<Pixel>(colours[source[source_x[x]]]);
        std::memcpy(row + static_cast<std::size_t>(x) * sizeof(Pixel), &pixel, sizeof(Pixel));
    }
}

// Three bytes a pixel, lowest first.
static void scale_row_packed(const std::uint16_t *source, const std::int32_t *source_x, int width,
                             const std::uint32_t *colours, unsigned char *row)
{
    for (int x = 0; x < width; x++) {
        const std::uint32_t pixel = colours[source[source_x[x]]];
        row[3 * x] = static_cast<unsigned char>(pixel);
        row[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
        row[3 * x + 2] = static_cast<unsigned char>(pixel >> 16);
    }
}

void scale_frame(const frame_scaler &scaler, const std::uint16_t *const *frame_rows, const std::uint32_t *colours,
                 unsigned char *pixels, int stride, int bytes_per_pixel)
{
    const int width = scaler.shown.width;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes_per_pixel);
    for (int y = 0; y < scaler.shown.height; y++) {
        unsigned char *row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        const std::int32_t source_row = scaler.source_y[static_cast<std::size_t>(y)];
        // Rows of the place under the same frame row are the same: copy.
        if (y > 0 && source_row == scaler.source_y[static_cast<std::size_t>(y - 1)]) {
            std::memcpy(row, row - stride, row_bytes);
            continue;
        }
        const std::uint16_t *source = frame_rows[source_row];
        const std::int32_t *source_x = scaler.source_x.data();
        switch (bytes_per_pixel) {
        case 1:
            scale_row<std::uint8_t>(source, source_x, width, colours, row);
            break;
        case 2:
            scale_row<std::uint16_t>(source, source_x, width, colours, row);
            break;
        case 3:
            scale_row_packed(source, source_x, width, colours, row);
            break;
        default:
            scale_row<std::uint32_t>(source, source_x, width, colours, row);
            break;
        }
    }
}
