#include "buffer_size.h"

// wl_output's transforms 1, 3, 5 and 7 turn the output a quarter.
static bool turned_a_quarter(int transform)
{
    return transform >= 0 && transform <= 7 && (transform & 1) != 0;
}

bool output_buffer_size(int surface_width, int surface_height, int scale, int mode_width, int mode_height,
                        int transform, buffer_size *size)
{
    if (scale < 1)
        scale = 1;
    if (scale > LARGEST_OUTPUT_SCALE)
        return false;
    const bool turned = turned_a_quarter(transform);
    const long output_width = turned ? mode_height : mode_width;
    const long output_height = turned ? mode_width : mode_height;
    long width = surface_width;
    long height = surface_height;
    // The compositor's size for the whole output is its mode divided by the
    // scale, cut down to whole surface pixels: where the mode is no multiple
    // of the scale, the last row and column of the output's pixels would be
    // left out. The surface takes the next whole size then; the compositor
    // shows what lies beyond the output of it nowhere.
    const bool whole_output = width == output_width / scale && height == output_height / scale;
    long shown_width = width * scale;
    long shown_height = height * scale;
    if (width <= 0 || height <= 0 || whole_output) {
        if (output_width < scale || output_height < scale)
            return false;
        width = (output_width + scale - 1) / scale;
        height = (output_height + scale - 1) / scale;
        shown_width = output_width;
        shown_height = output_height;
    }
    width *= scale;
    height *= scale;
    if (width <= 0 || height <= 0 || width > LARGEST_BUFFER_SIDE || height > LARGEST_BUFFER_SIDE)
        return false;
    size->width = static_cast<int>(width);
    size->height = static_cast<int>(height);
    size->shown_width = static_cast<int>(shown_width);
    size->shown_height = static_cast<int>(shown_height);
    return true;
}
