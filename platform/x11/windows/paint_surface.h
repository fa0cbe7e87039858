// A window's paint surface, the device context BeginPaint hands out: an
// image of the window's size in the window's own pixel format, put to the
// window after each copy into it. It is made with the window, so painting
// never allocates.
#ifndef SORVANE_PLATFORM_PAINT_SURFACE_H
#define SORVANE_PLATFORM_PAINT_SURFACE_H

#include <windows.h>

#include <X11/Xlib.h>

struct HDC__ {
    Display *display;
    Window drawable;
    GC gc;
    XImage *image;            // null where we cannot draw: no true colour, or an odd pixel size
    int shift[3];             // red, green, blue: lowest bit in the pixel
    int bits[3];              // and width of each channel
    unsigned long fill_bits;  // bits of the depth no channel uses (alpha): always set, for opaque
};

// Makes the surface of `window` (its visual, depth and size). False when
// there is no memory for it.
bool make_paint_surface(HDC__ *surface, Display *display, Window window, Visual *visual, int depth, int width,
                        int height);
void free_paint_surface(HDC__ *surface);

// The pixel value for a colour of 8-bit components, cut down to the
// precision of the surface's channels.
unsigned long surface_pixel(const HDC__ *surface, int red, int green, int blue);

#endif
