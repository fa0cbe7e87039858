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
    long width = surface_width;
    long height = surface_height;
    if (width <= 0 || height <= 0) {
        const bool turned = turned_a_quarter(transform);
        width = (turned ? mode_height : mode_width) / scale;
        height = (turned ? mode_width : mode_height) / scale;
    }
    width *= scale;
    height *= scale;
    if (width <= 0 || height <= 0 || width > LARGEST_BUFFER_SIDE || height > LARGEST_BUFFER_SIDE)
        return false;
    size->width = static_cast<int>(width);
    size->height = static_cast<int>(height);
    return true;
}
