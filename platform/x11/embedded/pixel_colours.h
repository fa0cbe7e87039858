// The window's pixel value for each colour of the frame, for any visual the
// window may have (see pixel_formats.h for the frame's pixels).
#ifndef SORVANE_PIXEL_COLOURS_H
#define SORVANE_PIXEL_COLOURS_H

#include <cstdint>

#include <X11/Xlib.h>

#include "pixel_formats.h"

// For any visual of the window: TrueColor as fill_masked_colours; DirectColor
// with cells of the window's colour map allocated for the frame's levels
// (shared, read-only: no other client's colours change), or the nearest
// cells the map holds when it is full; other visuals with a cube of colours
// allocated in the colour map (or the nearest colours it holds when it is
// full). The table has FRAME_COLOUR_COUNT entries.
void fill_window_colours(Display *display, const XWindowAttributes &window, std::uint32_t *table);

#endif
