/*
 * Fills tables indexed by the frame's 16-bit pixel, so that drawing needs one lookup a pixel. One
 * filler scales 8-bit components to the width of their masks; the other takes each component's
 * level as an index into the given cells. Both join the three parts by OR and add the same
 * uncovered bits, and the table needs room for FRAME_COLOUR_COUNT entries.
 */
#include "pixel_formats.h"

void frame_components(std::uint16_t pixel, int *red, int *green, int *blue)
{
    // A red of 16 becomes 128 | 4 = 132, and 31 becomes 248 | 7 = 255.
    const int red5 = pixel >> 11;
    const int green6 = (pixel >> 5) & 0x3F;
    const int blue5 = pixel & 0x1F;
    *red = red5 << 3 | red5 >> 2;
    *green = green6 << 2 | green6 >> 4;
    *blue = blue5 << 3 | blue5 >> 2;
}

int mask_shift(unsigned long mask)
{
    // A mask of 0 has no lowest bit: without the first test the loop would not find an end.
    int shift = 0;
    while (mask != 0 && !(mask >> shift & 1))
        shift++;
    return shift;
}

// An 8-bit component in a mask of any width: its top bits, or repeated
// when the mask is wider than 8 bits.
static std::uint32_t in_mask(int component, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = mask_shift(mask);
    // Counts the unbroken run of ones: 0xF800 has shift 11 and width 5.
    int width = 0;
    while (mask >> (shift + width) & 1)
        width++;
    // 255 becomes 31 in 5 bits, and 1020 | 3 = 1023 in 10, so full brightness fills the mask
    // either way.
    unsigned long value = static_cast<unsigned long>(component);
    if (width <= 8)
        value >>= 8 - width;
    else
        value = value << (width - 8) | value >> (16 - width);
    return static_cast<std::uint32_t>(value << shift & mask);
}

// The bits of a pixel that no mask covers: set in a 32-bit pixel, whose
// fourth byte is an alpha channel (opaque).
static std::uint32_t unused_bits(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth)
{
    return depth == 32 ? ~static_cast<std::uint32_t>(red_mask | green_mask | blue_mask) : 0;
}

void fill_masked_colours(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth,
                         std::uint32_t *table)
{
    const std::uint32_t unused = unused_bits(red_mask, green_mask, blue_mask, depth);
    for (int pixel = 0; pixel < FRAME_COLOUR_COUNT; pixel++) {
        int red, green, blue;
        frame_components(static_cast<std::uint16_t>(pixel), &red, &green, &blue);
        table[pixel] = in_mask(red, red_mask) | in_mask(green, green_mask) | in_mask(blue, blue_mask) | unused;
    }
}

std::uint32_t cell_in_mask(unsigned long cell, unsigned long mask)
{
    // The shift binds tighter than the &, so the mask cuts off what a too large index would spill
    // into other components.
    return static_cast<std::uint32_t>(cell << mask_shift(mask) & mask);
}

void fill_direct_colours(const direct_cells &cells, unsigned long red_mask, unsigned long green_mask,
                         unsigned long blue_mask, int depth, std::uint32_t *table)
{
    const std::uint32_t unused = unused_bits(red_mask, green_mask, blue_mask, depth);
    for (int pixel = 0; pixel < FRAME_COLOUR_COUNT; pixel++)
        table[pixel] = cell_in_mask(cells.red[pixel >> 11], red_mask) |
                       cell_in_mask(cells.green[pixel >> 5 & 0x3F], green_mask) |
                       cell_in_mask(cells.blue[pixel & 0x1F], blue_mask) | unused;
}

