// Pixel formats: the frame holds 16-bit pixels, 5 bits of red, 6 of green
// and 5 of blue, red highest; a presenter's pixels hold the components under
// masks of any width (TrueColor), or as indexes into a colour map for each
// component (DirectColor). The tables give a presenter's pixel for each of
// the frame's 65536 colours.
#ifndef SORVANE_PIXEL_FORMATS_H
#define SORVANE_PIXEL_FORMATS_H

#include <cstdint>

#define FRAME_COLOUR_COUNT 65536
#define FRAME_RED_LEVELS 32
#define FRAME_GREEN_LEVELS 64
#define FRAME_BLUE_LEVELS 32

// The 8-bit components of a frame pixel (each widened by repeating its top
// bits, so that black stays 0 and the brightest value becomes 255).
void frame_components(std::uint16_t pixel, int *red, int *green, int *blue);

// The lowest bit a mask covers.
int mask_shift(unsigned long mask);

// For pixels that hold the components under these masks (TrueColor): each
// component's top bits in its mask; the bits no mask covers are set in a
// 32-bit pixel (an alpha channel, opaque).
void fill_masked_colours(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth,
                         std::uint32_t *table);

// The cells of a DirectColor colour map that hold each level of each of the
// frame's components: a DirectColor pixel is three indexes, one into each
// component's own map, under the visual's masks.
struct direct_cells {
    unsigned long red[FRAME_RED_LEVELS];
    unsigned long green[FRAME_GREEN_LEVELS];
    unsigned long blue[FRAME_BLUE_LEVELS];
};

// One component's cell index placed under its mask.
std::uint32_t cell_in_mask(unsigned long cell, unsigned long mask);

// For a DirectColor visual: each component's cell in its mask; the bits no
// mask covers as for TrueColor.
void fill_direct_colours(const direct_cells &cells, unsigned long red_mask, unsigned long green_mask,
                         unsigned long blue_mask, int depth, std::uint32_t *table);

#endif
