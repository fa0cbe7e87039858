/*
 * Turns an X visual's colour masks into shifts and widths, and uses them to pack 8-bit colours
 * into pixels of the window's format. make_paint_surface must run first, since surface_pixel and
 * free_paint_surface rely on the fields it sets. Its result reports only whether memory sufficed:
 * a format that cannot be drawn still gives true, with a null image that drawing code has to check
 * for.
 */
#include "paint_surface.h"

#include <cstdlib>

#include <X11/Xutil.h>

// Counts the zeros below the mask's lowest set bit, then the run of ones: 0xF800 gives shift 11
// and 5 bits. An empty mask must leave early, or the first loop would never end.
static void channel_of_mask(unsigned long mask, int *shift, int *bits)
{
    *shift = 0;
    *bits = 0;
    if (mask == 0)
        return;
    while ((mask & 1) == 0) {
        mask >>= 1;
        (*shift)++;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        (*bits)++;
    }
}

static bool drawable_format(const HDC__ *surface, const Visual *visual)
{
    if (visual->c_class != TrueColor)
        return false;
    // channel_value shifts by 16 - bits for wide channels, which would go negative above 16.
    for (int channel = 0; channel < 3; channel++)
        if (surface->bits[channel] < 1 || surface->bits[channel] > 16)
            return false;
    return true;
}

bool make_paint_surface(HDC__ *surface, Display *display, Window window, Visual *visual, int depth, int width,
                        int height)
{
    surface->display = display;
    surface->drawable = window;
    surface->image = nullptr;
    channel_of_mask(visual->red_mask, &surface->shift[0], &surface->bits[0]);
    channel_of_mask(visual->green_mask, &surface->shift[1], &surface->bits[1]);
    channel_of_mask(visual->blue_mask, &surface->shift[2], &surface->bits[2]);
    // Depth 32 is handled apart because shifting a 32-bit unsigned long by 32 is undefined. With
    // 8-bit masks in the low 24 bits, depth 32 yields fill bits 0xFF000000 and depth 24 yields
    // none.
    const unsigned long depth_bits = depth >= 32 ? 0xFFFFFFFFUL : (1UL << depth) - 1;
    surface->fill_bits = depth_bits & ~(visual->red_mask | visual->green_mask | visual->blue_mask);

    XGCValues values;
    values.graphics_exposures = False;
    surface->gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    if (!drawable_format(surface, visual))
        return true;

    XImage *image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr)
        return true;
    const int bytes_per_pixel = image->bits_per_pixel / 8;
    if (image->bits_per_pixel % 8 != 0 || bytes_per_pixel < 2 || bytes_per_pixel > 4) {
        XDestroyImage(image);
        return true;
    }
    // Allocated only now, as XCreateImage works out bytes_per_line, padding included.
    // XDestroyImage releases the pixels with free, so they must come from the malloc family.
    image->data = static_cast<char *>(
        std::calloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height), 1));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return false;
    }
    surface->image = image;
    return true;
}

void free_paint_surface(HDC__ *surface)
{
    if (surface->image != nullptr)
        XDestroyImage(surface->image);  // frees the pixels too
    surface->image = nullptr;
    if (surface->gc != nullptr)
        XFreeGC(surface->display, surface->gc);
    surface->gc = nullptr;
}

// Fewer bits keep the top ones, as GDI does; more repeat the value's top
// bits below it, so that full intensity stays full.
static unsigned long channel_value(int value, int shift, int bits)
{
    // For 255, 5 bits give 255 >> 3 = 31, and 10 bits give 1020 | 3 = 1023, both full intensity.
    const unsigned long full = static_cast<unsigned long>(value & 0xFF);
    unsigned long scaled;
    if (bits <= 8)
        scaled = full >> (8 - bits);
    else
        scaled = (full << (bits - 8)) | (full >> (16 - bits));
    return scaled << shift;
}

unsigned long surface_pixel(const HDC__ *surface, int red, int green, int blue)
{
    return channel_value(red, surface->shift[0], surface->bits[0]) |
           channel_value(green, surface->shift[1], surface->bits[1]) |
           channel_value(blue, surface->shift[2], surface->bits[2]) | surface->fill_bits;
}
