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

// Opens a font file (relative names from the working directory). A scalable
// font comes back sized to height 8. Null when the file cannot be opened, is
// not a font FreeType reads, or the text layer is not started.
ALFONT_FONT *alfont_load_font(const char *filepath);

// Releases the font and everything cached for it. Null is ignored.
void alfont_destroy_font(ALFONT_FONT *face_font);

// Sets the background of later anti-aliased text for all fonts: -1 blends the
// glyphs over the bitmap, any other value fills the text's cell with that
// colour first. Returns the previous mode (0 at start).
int alfont_text_mode(int mode);

// Sizes the font so that ascender + descender, in whole pixels, make `height`;
// when no pixel size gives exactly that, the largest size that gives less.
// ALFONT_OK on success (at once when the font already has that height),
// ALFONT_ERROR on failure.
int alfont_set_font_size(ALFONT_FONT *face_font, int height);

// The font's current height in pixels, as set by alfont_set_font_size.
int alfont_get_font_height(ALFONT_FONT *face_font);

// Draws NUL-terminated single-byte text with its top-left corner at x, y: the
// baseline lies the font's ascender below y. Coverage 0 leaves a pixel as it
// was, 255 sets it to `color`, values between blend as Allegro's translucent
// drawing does with set_trans_blender(0, 0, 0, coverage).
void alfont_textout_aa(BITMAP *bmp, ALFONT_FONT *face_font, const char *s, int x, int y, int color);

#endif
