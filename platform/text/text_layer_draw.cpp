// Drawing text: each glyph's kept image blended over an Allegro bitmap. Only
// memory that exists already is read or written; nothing is allocated here.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "text_layer_blend.h"
#include "text_layer_font.h"

static int background_mode = 0;

int alfont_text_mode(int mode)
{
    const int previous = background_mode;
    background_mode = mode;
    return previous;
}

// Right and bottom are exclusive, as in Allegro's clip rectangle.
struct clip_box {
    long long left;
    long long top;
    long long right;
    long long bottom;
};

// The part of a glyph plane that lands inside the clip box.
struct visible_area {
    const unsigned char *source;  // the value for the area's top-left pixel
    int stride;                   // bytes from one row of values to the next
    int x;
    int y;
    int width;
    int height;
};

typedef void (*area_blender)(BITMAP *bmp, bool memory, const visible_area &area, std::uint32_t color);

// Allegro ignores the clip rectangle when clipping is off; either way the
// text layer never writes outside the bitmap.
static clip_box clip_of(const BITMAP *bmp)
{
    if (!bmp->clip)
        return {0, 0, bmp->w, bmp->h};
    return {std::max(bmp->cl, 0), std::max(bmp->ct, 0), std::min(bmp->cr, bmp->w), std::min(bmp->cb, bmp->h)};
}

static bool place_plane(const glyph_plane &plane, const unsigned char *pool, long long pen_x, long long line_y,
                        const clip_box &clip, visible_area *area)
{
    const long long left = pen_x + plane.left;
    const long long top = line_y + plane.top;
    const long long x0 = std::max(left, clip.left);
    const long long x1 = std::min(left + plane.width, clip.right);
    const long long y0 = std::max(top, clip.top);
    const long long y1 = std::min(top + plane.height, clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return false;
    area->source = pool + plane.offset + (y0 - top) * plane.width + (x0 - left);
    area->stride = plane.width;
    area->x = static_cast<int>(x0);
    area->y = static_cast<int>(y0);
    area->width = static_cast<int>(x1 - x0);
    area->height = static_cast<int>(y1 - y0);
    return true;
}

// Memory bitmaps are read and written through their line table; others go
// through Allegro's line switching, as its own drawing does.
static unsigned char *read_row(BITMAP *bmp, bool memory, int line)
{
    return memory ? bmp->line[line] : reinterpret_cast<unsigned char *>(bmp_read_line(bmp, line));
}

static unsigned char *write_row(BITMAP *bmp, bool memory, int line)
{
    return memory ? bmp->line[line] : reinterpret_cast<unsigned char *>(bmp_write_line(bmp, line));
}

// The values are coverage at 8, 24 and 32 bits and blend levels at 15 and 16.
template <int DEPTH>
static void blend_area(BITMAP *bmp, bool memory, const visible_area &area, std::uint32_t color)
{
    const std::uint32_t mask = DEPTH == 15 ? SPREAD_MASK_15 : SPREAD_MASK_16;
    const std::uint32_t spread_color = spread_pixel(color, mask);
    const unsigned char *values = area.source;
    for (int row = 0; row < area.height; row++, values += area.stride) {
        const unsigned char *source_row = read_row(bmp, memory, area.y + row);
        unsigned char *target_row = write_row(bmp, memory, area.y + row);
        for (int column = 0; column < area.width; column++) {
            const std::uint32_t value = values[column];
            if (value == 0)
                continue;
            const std::size_t x = static_cast<std::size_t>(area.x + column);
            if constexpr (DEPTH == 8) {
                if (value >= SOLID_COVERAGE_8)
                    target_row[x] = static_cast<unsigned char>(color);
            } else if constexpr (DEPTH == 15 || DEPTH == 16) {
                std::uint16_t pixel;
                std::memcpy(&pixel, source_row + 2 * x, sizeof pixel);
                pixel = static_cast<std::uint16_t>(blend_spread(spread_color, pixel, value, mask));
                std::memcpy(target_row + 2 * x, &pixel, sizeof pixel);
            } else if constexpr (DEPTH == 24) {
                const unsigned char *from = source_row + 3 * x;
                const std::uint32_t pixel = from[0] | (from[1] << 8) | (static_cast<std::uint32_t>(from[2]) << 16);
                const std::uint32_t blended = blend_24(color, pixel, trans_weight_24(value));
                unsigned char *to = target_row + 3 * x;
                to[0] = static_cast<unsigned char>(blended);
                to[1] = static_cast<unsigned char>(blended >> 8);
                to[2] = static_cast<unsigned char>(blended >> 16);
            } else {
                std::uint32_t pixel;
                std::memcpy(&pixel, source_row + 4 * x, sizeof pixel);
                pixel = blend_24(color, pixel, trans_weight_24(value));
                std::memcpy(target_row + 4 * x, &pixel, sizeof pixel);
            }
        }
    }
}

static area_blender blender_for_depth(int depth)
{
    switch (depth) {
    case 8:
        return blend_area<8>;
    case 15:
        return blend_area<15>;
    case 16:
        return blend_area<16>;
    case 24:
        return blend_area<24>;
    case 32:
        return blend_area<32>;
    default:
        return nullptr;
    }
}

// An opaque background: the box the text's advances and the font's height
// span, filled before any glyph is blended.
static void fill_background(BITMAP *bmp, const ALFONT_FONT *face_font, const unsigned char *text, int x, int y)
{
    long long advance = 0;
    for (const unsigned char *code = text; *code != 0; code++)
        advance += face_font->glyphs[*code].advance;
    if (advance <= 0 || face_font->height <= 0)
        return;
    const long long right = std::min<long long>(x + advance - 1, INT_MAX);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + face_font->height - 1, INT_MAX);
    rectfill(bmp, x, y, static_cast<int>(right), static_cast<int>(bottom), background_mode);
}

void alfont_textout_aa(BITMAP *bmp, ALFONT_FONT *face_font, const char *s, int x, int y, int color)
{
    if (bmp == nullptr || face_font == nullptr || s == nullptr)
        return;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(s);
    if (background_mode != -1)
        fill_background(bmp, face_font, text, x, y);

    const int depth = bitmap_color_depth(bmp);
    const area_blender blend = blender_for_depth(depth);
    const clip_box clip = clip_of(bmp);
    if (blend == nullptr || clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    const bool use_levels = depth == 15 || depth == 16;
    const bool memory = is_memory_bitmap(bmp);
    const unsigned char *pool = face_font->pool.data();
    if (!memory)
        acquire_bitmap(bmp);

    long long pen_x = x;
    for (const unsigned char *code = text; *code != 0; code++) {
        const cached_glyph &glyph = face_font->glyphs[*code];
        visible_area area;
        if (place_plane(use_levels ? glyph.level : glyph.coverage, pool, pen_x, y, clip, &area))
            blend(bmp, memory, area, static_cast<std::uint32_t>(color));
        pen_x += glyph.advance;
    }

    if (!memory) {
        bmp_unwrite_line(bmp);
        release_bitmap(bmp);
    }
}
