// Allegro's Windows-only GDI helpers, for builds that do not target Windows.
// Include after <allegro.h>, as on Windows. Implemented in platform/ on Xlib:
// a device context is the paint surface of one of our windows.
#ifndef SORVANE_PLATFORM_WINALLEG_H
#define SORVANE_PLATFORM_WINALLEG_H

#include <windows.h>

// Makes 15-, 16-, 24- and 32-bit bitmaps use the pixel layouts of GDI
// device-independent bitmaps.
void set_gdi_color_format(void);

// Selects and realises the palette in the device context. Allegro's current
// palette is left as it is.
void set_palette_to_hdc(HDC dc, PALETTE palette);

// Copies the whole bitmap to the device context with its top-left corner at
// x, y. An 8-bit bitmap takes its colours from Allegro's current palette.
void draw_to_hdc(HDC dc, BITMAP *bitmap, int x, int y);

#endif
