// Allegro's Windows GDI helpers on our paint surfaces: the pixel layouts of
// device-independent bitmaps, and the copy of a palette-indexed bitmap to a
// window.
#include <allegro.h>
#include <winalleg.h>

#include <cstring>

#include <X11/Xlib.h>

#include "paint_surface.h"

#define MAX_PIXEL_BYTES 4

void set_gdi_color_format(void)
{
    _rgb_r_shift_15 = 10;
    _rgb_g_shift_15 = 5;
    _rgb_b_shift_15 = 0;
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    _rgb_r_shift_24 = 16;
    _rgb_g_shift_24 = 8;
    _rgb_b_shift_24 = 0;
    _rgb_r_shift_32 = 16;
    _rgb_g_shift_32 = 8;
    _rgb_b_shift_32 = 0;
}

void set_palette_to_hdc(HDC dc, PALETTE palette)
{
    // Our surfaces are true colour: there is no hardware palette to select
    // or realise. The copy takes its colours from Allegro's current palette.
    (void)dc;
    (void)palette;
}

// The bytes of each palette entry's pixel, in the order the image keeps
// them. Allegro's palette components run from 0 to 63; _rgb_scale_6 is
// Allegro's own scaling of them to 0..255.
static void palette_pixels(const HDC__ *surface, const RGB *palette,
                           unsigned char pixels[PAL_SIZE][MAX_PIXEL_BYTES], int bytes)
{
    const bool most_significant_first = surface->image->byte_order == MSBFirst;
    for (int index = 0; index < PAL_SIZE; index++) {
        const unsigned long pixel =
            surface_pixel(surface, _rgb_scale_6[palette[index].r & 63], _rgb_scale_6[palette[index].g & 63],
                          _rgb_scale_6[palette[index].b & 63]);
        for (int byte = 0; byte < bytes; byte++) {
            const int shift = 8 * (most_significant_first ? bytes - 1 - byte : byte);
            pixels[index][byte] = static_cast<unsigned char>((pixel >> shift) & 0xFF);
        }
    }
}

template <int BYTES>
static void copy_row(const unsigned char *source, unsigned char *target, int count,
                     const unsigned char pixels[PAL_SIZE][MAX_PIXEL_BYTES])
{
    for (int column = 0; column < count; column++, target += BYTES)
        std::memcpy(target, pixels[source[column]], BYTES);
}

void draw_to_hdc(HDC dc, BITMAP *bitmap, int x, int y)
{
    // Only 8-bit, palette-indexed bitmaps, on surfaces we can draw into.
    if (dc == NULL || bitmap == NULL || dc->image == nullptr || bitmap_color_depth(bitmap) != 8)
        return;
    XImage *image = dc->image;
    const int left = x < 0 ? 0 : x;
    const int top = y < 0 ? 0 : y;
    const int right = x + bitmap->w < image->width ? x + bitmap->w : image->width;
    const int bottom = y + bitmap->h < image->height ? y + bitmap->h : image->height;
    if (left >= right || top >= bottom)
        return;

    const int bytes = image->bits_per_pixel / 8;
    unsigned char pixels[PAL_SIZE][MAX_PIXEL_BYTES];
    palette_pixels(dc, _current_palette, pixels, bytes);
    for (int row = top; row < bottom; row++) {
        const unsigned char *source = bitmap->line[row - y] + (left - x);
        unsigned char *target = reinterpret_cast<unsigned char *>(image->data) +
                                static_cast<long>(row) * image->bytes_per_line + static_cast<long>(left) * bytes;
        if (bytes == 2)
            copy_row<2>(source, target, right - left, pixels);
        else if (bytes == 3)
            copy_row<3>(source, target, right - left, pixels);
        else
            copy_row<4>(source, target, right - left, pixels);
    }
    XPutImage(dc->display, dc->drawable, dc->gc, image, left, top, left, top, static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
}
