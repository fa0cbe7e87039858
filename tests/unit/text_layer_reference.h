// What the text layer should draw, worked out the slow, plain way: FreeType
// renders each glyph on the spot, and Allegro's own translucent putpixel
// blends every pixel. The text layer's output is held against this.
#ifndef SORVANE_TESTS_TEXT_LAYER_REFERENCE_H
#define SORVANE_TESTS_TEXT_LAYER_REFERENCE_H

#include <allegro.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

// Allegro's system driver without a display, for memory bitmaps.
void start_allegro_for_tests(void);

struct reference_font {
    FT_Library library;
    FT_Face face;
};

// Opens the test font with a FreeType library of its own.
reference_font open_reference_font(void);
void close_reference_font(reference_font *reference);

// Ascender plus descender, each rounded to whole pixels, at a pixel size;
// `ascender` receives the first.
int reference_line_height(FT_Face face, int pixel_size, int *ascender);

// The pixel size a font asked for `height` should take: the largest size of
// exactly that height, else the largest size below it; 0 when none is.
int reference_pixel_size(FT_Face face, int height);

// Draws `text` as the text layer should with no background: glyphs loaded
// with the automatic hinter, rendered to 8-bit coverage and put with
// Allegro's translucent putpixel (at 8 bits: the colour where coverage is at
// least 128).
void reference_textout(BITMAP *bmp, FT_Face face, int pixel_size, const char *text, int x, int y, int color);

// Sum of the glyphs' advances, whole pixels.
int reference_advance(FT_Face face, int pixel_size, const char *text);

// What Allegro's translucent putpixel makes of `pixel` under `color` at
// coverage `alpha`, on a bitmap of `depth` bits.
int allegro_trans_pixel(int depth, int color, int pixel, int alpha);

// Every pixel of two bitmaps of one size and depth equal; names the first
// that differs.
::testing::AssertionResult same_pixels(BITMAP *actual, BITMAP *expected);

// Fills a bitmap with a pattern of many different colours, so that blending
// meets varied destination pixels.
void fill_pattern(BITMAP *bmp);

#endif
