// The window's pixel value for each colour of the frame: the frame holds
// 16-bit pixels, 5 bits of red, 6 of green and 5 of blue, red highest; the
// window may have any visual.
#ifndef SORVANE_PIXEL_COLOURS_H
#define SORVANE_PIXEL_COLOURS_H

#include <cstdint>

#include <X11/Xlib.h>

#define FRAME_COLOUR_COUNT 65536
#define FRAME_RED_LEVELS 32
#define FRAME_GREEN_LEVELS 64
#define FRAME_BLUE_LEVELS 32

// The 8-bit components of a frame pixel (each widened by repeating its top
// bits, so that black stays 0 and the brightest value becomes 255).
void frame_components(std::uint16_t pixel, int *red, int *green, int *blue);

// For a visual whose pixels hold the components under these masks (TrueColor):
// each component's top bits in its mask; the bits no mask covers are set in
// a 32-bit pixel (an alpha channel, opaque).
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

// For a DirectColor visual: each component's cell in its mask; the bits no
// mask covers as for TrueColor.
void fill_direct_colours(const direct_cells &cells, unsigned long red_mask, unsigned long green_mask,
                         unsigned long blue_mask, int depth, std::uint32_t *table);

// For any visual of the window: TrueColor as above; DirectColor with cells
// of the window's colour map allocated for the frame's levels (shared,
// read-only: no other client's colours change), or the nearest cells the
// map holds when it is full; other visuals with a cube of colours allocated
// in the colour map (or the nearest colours it holds when it is full). The
// table has FRAME_COLOUR_COUNT entries.
void fill_window_colours(Display *display, const XWindowAttributes &window, std::uint32_t *table);

#endif
