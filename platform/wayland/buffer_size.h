// The size, in buffer pixels, of the picture an output's surface shows: the
// surface's size as the compositor configured it, times the output's scale,
// so that a HiDPI output gets the picture in its own pixels, not stretched;
// on an output whose size is no multiple of its scale, one size up, so that
// every pixel of it is covered.
#ifndef SORVANE_BUFFER_SIZE_H
#define SORVANE_BUFFER_SIZE_H

// Beyond this an output's size is taken for bad input, not a screen.
#define LARGEST_BUFFER_SIDE 16384
#define LARGEST_OUTPUT_SCALE 16

struct buffer_size {
    int width = 0;
    int height = 0;
    // The part from the top left that the output shows, where the picture
    // is fitted: the whole buffer but where it was made one size up.
    int shown_width = 0;
    int shown_height = 0;
};

// For a surface configured at `surface_width` by `surface_height` (0 when the
// compositor leaves the size to us: the output's current mode then, turned
// by its transform) on an output of `scale` (below 1 counts as 1). False
// when no sensible size comes of them.
bool output_buffer_size(int surface_width, int surface_height, int scale, int mode_width, int mode_height,
                        int transform, buffer_size *size);

#endif
