// Sizing a font and rendering its glyph images for that size.
#include <algorithm>
#include <new>

#include "text_layer_blend.h"
#include "text_layer_font.h"

#include FT_BITMAP_H

// Sizes above this are not tried: every glyph is kept rendered, and larger
// sizes would hold a great deal of memory for glyphs no rain needs.
const int MAX_PIXEL_SIZE = 256;
const int LOADED_HEIGHT = 8;
const FT_Int32 GLYPH_LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_FORCE_AUTOHINT;

static int whole_pixels(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

static int face_ascender(FT_Face face)
{
    return whole_pixels(face->size->metrics.ascender);
}

static int face_line_height(FT_Face face)
{
    return face_ascender(face) + whole_pixels(-face->size->metrics.descender);
}

// The ascender and the descender each grow with the pixel size, so the last
// size not above `height` is the exact one where there is one, else the
// largest below. 0 when even 1 pixel is too tall.
static int pick_pixel_size(FT_Face face, int height)
{
    int picked = 0;
    for (int size = 1; size <= MAX_PIXEL_SIZE; size++) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 || face_line_height(face) > height)
            break;
        picked = size;
    }
    return picked;
}

// For fonts of fixed sizes: the strike of the asked height, else the tallest
// below it; -1 when none fits. `smallest` takes the shortest strike instead.
static int pick_strike(FT_Face face, int height, bool smallest)
{
    int picked = -1;
    int picked_height = 0;
    for (int strike = 0; strike < face->num_fixed_sizes; strike++) {
        if (FT_Select_Size(face, strike) != 0)
            continue;
        const int strike_height = face_line_height(face);
        const bool better = smallest ? (picked < 0 || strike_height < picked_height)
                                     : (strike_height <= height && (picked < 0 || strike_height > picked_height));
        if (better) {
            picked = strike;
            picked_height = strike_height;
        }
    }
    return picked;
}

// The glyph's image as 8-bit coverage, top row first, into `image`.
static bool read_coverage(FT_GlyphSlot slot, std::vector<unsigned char> &image)
{
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap *source = &slot->bitmap;
    // Rendered outlines come as 256-level grey rows going down; anything else
    // (1-bit strikes, packed grey, rows going up) is unpacked by FreeType.
    if (source->pixel_mode != FT_PIXEL_MODE_GRAY || source->pitch < 0) {
        if (FT_Bitmap_Convert(slot->library, source, &converted, 1) != 0) {
            FT_Bitmap_Done(slot->library, &converted);
            return false;
        }
        source = &converted;
    }
    const int width = static_cast<int>(source->width);
    const int rows = static_cast<int>(source->rows);
    const int top_level = std::max(source->num_grays - 1, 1);
    image.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; row++) {
        const unsigned char *line = source->buffer + static_cast<std::ptrdiff_t>(row) * source->pitch;
        for (int column = 0; column < width; column++) {
            const int value = std::min(line[column] * 255 / top_level, 255);
            image[static_cast<std::size_t>(row * width + column)] = static_cast<unsigned char>(value);
        }
    }
    FT_Bitmap_Done(slot->library, &converted);
    return true;
}

// Keeps the smallest rectangle of `image` holding every pixel whose value,
// passed through `value_of`, is not 0; appends those values to `pool`.
template <typename value_function>
static glyph_plane keep_trimmed(const std::vector<unsigned char> &image, int width, int rows, int left, int top,
                                value_function value_of, std::vector<unsigned char> &pool)
{
    int first_column = width, last_column = -1, first_row = rows, last_row = -1;
    for (int row = 0; row < rows; row++)
        for (int column = 0; column < width; column++)
            if (value_of(image[static_cast<std::size_t>(row * width + column)]) != 0) {
                first_column = std::min(first_column, column);
                last_column = std::max(last_column, column);
                first_row = std::min(first_row, row);
                last_row = std::max(last_row, row);
            }
    glyph_plane plane{};
    if (last_column < 0)
        return plane;
    plane.left = left + first_column;
    plane.top = top + first_row;
    plane.width = last_column - first_column + 1;
    plane.height = last_row - first_row + 1;
    plane.offset = pool.size();
    for (int row = first_row; row <= last_row; row++)
        for (int column = first_column; column <= last_column; column++)
            pool.push_back(static_cast<unsigned char>(value_of(image[static_cast<std::size_t>(row * width + column)])));
    return plane;
}

static cached_glyph render_glyph(FT_Face face, FT_ULong code, int ascender, std::vector<unsigned char> &image,
                                 std::vector<unsigned char> &pool)
{
    cached_glyph glyph{};
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), GLYPH_LOAD_FLAGS) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = whole_pixels(slot->advance.x);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    if (!read_coverage(slot, image))
        return glyph;

    const int width = static_cast<int>(slot->bitmap.width);
    const int rows = static_cast<int>(slot->bitmap.rows);
    const int top = ascender - slot->bitmap_top;
    glyph.coverage = keep_trimmed(image, width, rows, slot->bitmap_left, top,
                                  [](unsigned char coverage) { return coverage; }, pool);
    glyph.level = keep_trimmed(image, width, rows, slot->bitmap_left, top,
                               [](unsigned char coverage) { return trans_level_16(coverage); }, pool);
    return glyph;
}

// Renders every glyph at the face's current size. The font keeps its old
// images unless all of this succeeds.
static bool fill_glyph_cache(ALFONT_FONT *face_font)
{
    try {
        const int ascender = face_ascender(face_font->face);
        std::vector<unsigned char> pool;
        std::vector<unsigned char> image;
        std::vector<cached_glyph> glyphs(GLYPH_CODES);
        for (int code = 1; code < GLYPH_CODES; code++)
            glyphs[static_cast<std::size_t>(code)] =
                render_glyph(face_font->face, static_cast<FT_ULong>(code), ascender, image, pool);

        face_font->pool.swap(pool);
        std::copy(glyphs.begin(), glyphs.end(), face_font->glyphs);
        face_font->ascender = ascender;
        face_font->height = face_line_height(face_font->face);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

static bool use_strike(ALFONT_FONT *face_font, int strike)
{
    return strike >= 0 && FT_Select_Size(face_font->face, strike) == 0 && fill_glyph_cache(face_font);
}

int alfont_set_font_size(ALFONT_FONT *face_font, int height)
{
    if (face_font == nullptr || height < 1)
        return ALFONT_ERROR;
    if (face_font->height == height)
        return ALFONT_OK;
    if (!text_face_alive(face_font))
        return ALFONT_ERROR;

    FT_Face face = face_font->face;
    if (!FT_IS_SCALABLE(face))
        return use_strike(face_font, pick_strike(face, height, false)) ? ALFONT_OK : ALFONT_ERROR;
    const int size = pick_pixel_size(face, height);
    if (size == 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 || !fill_glyph_cache(face_font))
        return ALFONT_ERROR;
    return ALFONT_OK;
}

bool size_loaded_font(ALFONT_FONT *face_font)
{
    if (alfont_set_font_size(face_font, LOADED_HEIGHT) == ALFONT_OK)
        return true;
    return !FT_IS_SCALABLE(face_font->face) && use_strike(face_font, pick_strike(face_font->face, 0, true));
}
