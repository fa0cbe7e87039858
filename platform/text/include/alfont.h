// TrueType text on Allegro bitmaps, drawn through FreeType 2.
//
// Fonts are sized in pixels: the face's ascender plus its descender, each
// rounded to whole pixels, make the font's height. Each glyph is rendered once
// per font and height to 8-bit coverage and kept; drawing blends that coverage
// over the bitmap as opacity and clips at the bitmap's edges.
#ifndef SORVANE_PLATFORM_ALFONT_H
#define SORVANE_PLATFORM_ALFONT_H

#include <allegro.h>

#define ALFONT_OK 0
#define ALFONT_ERROR -1

typedef struct ALFONT_FONT ALFONT_FONT;

// Starts the text layer. 0 on success, and when it is already started.
int alfont_init(void);

// Stops the text layer; nothing when it is not started. Fonts still loaded
// must have been destroyed before.
void alfont_exit(void);

// Opens a font file (relative names from the working directory), face 0. A
// scalable font comes back sized to height 8; a font of fixed sizes only, to
// its strike of height 8 or else the tallest below (or its smallest). Null
// when the file cannot be opened, is not a font FreeType reads, or the text
// layer is not started.
ALFONT_FONT *alfont_load_font(const char *filepath);

// Releases the font and everything cached for it. Null is ignored.
void alfont_destroy_font(ALFONT_FONT *face_font);

// Sets the background of later anti-aliased text for all fonts: -1 blends the
// glyphs over the bitmap, any other value first fills the text's box (the sum
// of its advances by the font's height) with that colour, through rectfill.
// Returns the previous mode (0 at start).
int alfont_text_mode(int mode);

// Sizes the font so that ascender + descender, in whole pixels, make `height`;
// when no pixel size gives exactly that, the largest size that gives less.
// Pixel sizes run from 1 to 256. Every glyph of byte codes 1..255 is rendered
// here and kept, so that drawing never allocates. ALFONT_OK on success (at
// once when the font already has that height), ALFONT_ERROR on failure (null
// font, height below 1, no size fits), which leaves the font as it was.
int alfont_set_font_size(ALFONT_FONT *face_font, int height);

// The font's current height in pixels, as set by alfont_set_font_size.
int alfont_get_font_height(ALFONT_FONT *face_font);

// Draws NUL-terminated single-byte text with its top-left corner at x, y: the
// baseline lies the font's ascender below y, each glyph sits by its bearings
// and the pen moves on by its advance. Coverage 0 leaves a pixel as it was,
// 255 sets it to `color`, values between blend exactly as Allegro's
// translucent putpixel does after set_trans_blender(0, 0, 0, coverage), at 15,
// 16, 24 and 32 bits. At 8 bits, which has no such blending, a pixel takes the
// colour where coverage is 128 or more. Nothing is drawn outside the clip
// rectangle (the whole bitmap when clipping is off). Null arguments draw
// nothing.
void alfont_textout_aa(BITMAP *bmp, ALFONT_FONT *face_font, const char *s, int x, int y, int color);

#endif
