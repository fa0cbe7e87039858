// What the text layer keeps for a font: its FreeType face and, for the
// current height, every glyph's image rendered once, so that drawing only
// reads memory that already exists.
#ifndef SORVANE_PLATFORM_TEXT_LAYER_FONT_H
#define SORVANE_PLATFORM_TEXT_LAYER_FONT_H

#include <cstddef>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <alfont.h>

// Byte codes a string can hold; code 0 ends it and has no glyph.
const int GLYPH_CODES = 256;

// A glyph image trimmed to the pixels that change something, placed relative
// to the pen (x) and to the top of the text line (y). Rows of `width` bytes
// start at `offset` in the font's pool.
struct glyph_plane {
    int left;
    int top;
    int width;
    int height;
    std::size_t offset;
};

struct cached_glyph {
    int advance;           // whole pixels
    glyph_plane coverage;  // 8-bit coverage, 0..255
    glyph_plane level;     // the 15/16-bit blender's weight, 0..32 (see text_layer_blend.h)
};

struct ALFONT_FONT {
    FT_Face face;
    unsigned generation;  // which start of the library the face belongs to
    int height;           // ascender + descender, whole pixels; 0 before the first sizing
    int ascender;         // whole pixels
    cached_glyph glyphs[GLYPH_CODES];
    std::vector<unsigned char> pool;
};

// Whether the font's face still lives: the library it was loaded with has not
// been stopped since (stopping FreeType frees every face it made).
bool text_face_alive(const ALFONT_FONT *face_font);

// The size a font has right after loading: height 8 when any size reaches it;
// otherwise, for a font of fixed sizes only, its smallest one. False when the
// font cannot be sized at all.
bool size_loaded_font(ALFONT_FONT *face_font);

#endif
