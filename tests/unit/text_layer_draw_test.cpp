// Drawing text: where glyphs land, how they blend, and where they are cut.
#include <alfont.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "text_layer_blend.h"
#include "text_layer_reference.h"

const int DEPTHS[] = {8, 15, 16, 24, 32};

class TextLayerDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_allegro_for_tests();
        ASSERT_EQ(alfont_init(), ALFONT_OK);
        drawn = alfont_load_font(SORVANE_TEST_FONT);
        ASSERT_NE(drawn, nullptr);
        reference = open_reference_font();
        previous_mode = alfont_text_mode(-1);
    }
    void TearDown() override
    {
        alfont_text_mode(previous_mode);
        close_reference_font(&reference);
        alfont_destroy_font(drawn);
        alfont_exit();
    }
    int size_to(int height)
    {
        EXPECT_EQ(alfont_set_font_size(drawn, height), ALFONT_OK);
        return reference_pixel_size(reference.face, height);
    }
    ALFONT_FONT *drawn = nullptr;
    reference_font reference{};
    int previous_mode = 0;
};

static int bright_color(int depth)
{
    return depth == 8 ? 10 : makecol_depth(depth, 96, 254, 175);
}

// A glyph's image lies at the pen plus its left bearing, and its top bearing
// below the baseline, which lies the ascender below y; the pen moves on by
// each advance. The reference places FreeType's own images that way.
TEST_F(TextLayerDrawing, GlyphsLandWhereBearingsAndAscenderPutThem)
{
    struct placement {
        int height;
        const char *text;
        int x;
        int y;
    };
    const placement cases[] = {
        {8, "M", 0, 0},          {8, "gjy_", 5, 3},     {13, "Wq|", 17, 11},
        {24, "Mg@j", 2, 30},     {40, "g%Q", 40, 5},    {17, "\xE9\xC5\x7F\xFF", 9, 9},
    };
    for (const placement &one : cases) {
        SCOPED_TRACE(std::string("text \"") + one.text + "\" at height " + std::to_string(one.height));
        const int pixel_size = size_to(one.height);
        BITMAP *actual = create_bitmap_ex(32, 200, 100);
        BITMAP *expected = create_bitmap_ex(32, 200, 100);
        clear_bitmap(actual);
        clear_bitmap(expected);
        const int white = makecol_depth(32, 255, 255, 255);
        alfont_textout_aa(actual, drawn, one.text, one.x, one.y, white);
        reference_textout(expected, reference.face, pixel_size, one.text, one.x, one.y, white);
        EXPECT_TRUE(same_pixels(actual, expected));
        destroy_bitmap(actual);
        destroy_bitmap(expected);
    }
}

// Every coverage value against Allegro's translucent putpixel, at each depth
// that blends, through the arithmetic the drawing uses.
TEST_F(TextLayerDrawing, BlendingMatchesAllegroForEveryCoverage)
{
    struct rgb {
        int red, green, blue;
    };
    struct colour_pair {
        rgb color;
        rgb pixel;
    };
    std::vector<colour_pair> pairs = {
        {{255, 255, 255}, {0, 0, 0}},     {{0, 0, 0}, {255, 255, 255}},   {{96, 254, 175}, {0, 0, 0}},
        {{255, 0, 0}, {0, 0, 255}},       {{0, 255, 0}, {255, 0, 255}},   {{128, 128, 128}, {127, 127, 127}},
        {{12, 200, 77}, {250, 3, 140}},   {{5, 47, 10}, {85, 233, 154}},
    };
    std::uint32_t seed = 12345;
    const auto next_component = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 255);
    };
    for (int extra = 0; extra < 24; extra++)
        pairs.push_back({{next_component(), next_component(), next_component()},
                         {next_component(), next_component(), next_component()}});

    for (const int depth : {15, 16, 24, 32}) {
        const std::uint32_t mask = depth == 15 ? SPREAD_MASK_15 : SPREAD_MASK_16;
        for (const colour_pair &pair : pairs) {
            const int color = makecol_depth(depth, pair.color.red, pair.color.green, pair.color.blue);
            // Bits a colour does not use may still be set in a pixel (the
            // 16th bit at 15 bits, the alpha byte at 32): Allegro drops them.
            const int unused_bits = depth == 15 ? 0x8000 : depth == 32 ? makeacol32(0, 0, 0, 255) : 0;
            const int plain = makecol_depth(depth, pair.pixel.red, pair.pixel.green, pair.pixel.blue);
            for (const int pixel : {plain, plain | unused_bits}) {
                for (std::uint32_t coverage = 0; coverage <= 255; coverage++) {
                    const std::uint32_t blended =
                        depth <= 16 ? blend_spread(spread_pixel(static_cast<std::uint32_t>(color), mask),
                                                   static_cast<std::uint32_t>(pixel), trans_level_16(coverage), mask)
                                    : blend_24(static_cast<std::uint32_t>(color), static_cast<std::uint32_t>(pixel),
                                               trans_weight_24(coverage));
                    ASSERT_EQ(static_cast<int>(blended),
                              allegro_trans_pixel(depth, color, pixel, static_cast<int>(coverage)))
                        << depth << " bits, colour " << color << " over " << pixel << ", coverage " << coverage;
                }
            }
        }
    }
}

// Whole glyphs at every depth over a background of many colours: the kept,
// trimmed images and each depth's pixel access give what Allegro gives.
TEST_F(TextLayerDrawing, GlyphsBlendOverTheBitmapAsAllegroDoes)
{
    for (const int height : {8, 46}) {
        const int pixel_size = size_to(height);
        for (const int depth : DEPTHS) {
            SCOPED_TRACE(std::to_string(depth) + " bits, height " + std::to_string(height));
            BITMAP *actual = create_bitmap_ex(depth, 260, 70);
            BITMAP *expected = create_bitmap_ex(depth, 260, 70);
            fill_pattern(actual);
            fill_pattern(expected);
            alfont_textout_aa(actual, drawn, "@Sg&W%", 4, 6, bright_color(depth));
            reference_textout(expected, reference.face, pixel_size, "@Sg&W%", 4, 6, bright_color(depth));
            EXPECT_TRUE(same_pixels(actual, expected));
            destroy_bitmap(actual);
            destroy_bitmap(expected);
        }
    }
}

// A background other than -1 fills the box of the text's advances and the
// font's height, then the glyphs blend over it.
TEST_F(TextLayerDrawing, AnOpaqueBackgroundFillsTheTextBoxFirst)
{
    const int pixel_size = size_to(22);
    const int background = makecol_depth(16, 0, 0, 200);
    const int color = makecol_depth(16, 250, 250, 0);
    BITMAP *actual = create_bitmap_ex(16, 120, 50);
    BITMAP *expected = create_bitmap_ex(16, 120, 50);
    fill_pattern(actual);
    fill_pattern(expected);

    alfont_text_mode(background);
    alfont_textout_aa(actual, drawn, "Ag j", 7, 9, color);
    const int advance = reference_advance(reference.face, pixel_size, "Ag j");
    rectfill(expected, 7, 9, 7 + advance - 1, 9 + alfont_get_font_height(drawn) - 1, background);
    reference_textout(expected, reference.face, pixel_size, "Ag j", 7, 9, color);
    EXPECT_TRUE(same_pixels(actual, expected));
    destroy_bitmap(actual);
    destroy_bitmap(expected);
}

// Text cut by the bitmap's edges shows exactly the part that a larger bitmap
// shows in the same window, and nothing lands beside the bitmap: it is a
// window into a larger one whose border must stay as it was. With clipping
// turned off the clip rectangle is ignored and the edges still cut.
TEST_F(TextLayerDrawing, TextOverTheEdgesDrawsOnlyTheVisiblePart)
{
    struct offset {
        const char *where;
        int x;
        int y;
    };
    const offset cases[] = {
        {"left", -20, 8},          {"right", 40, 8},         {"top", 6, -14},           {"bottom", 6, 26},
        {"top left", -25, -12},    {"bottom right", 45, 28}, {"all around", -4, -6},    {"wholly left", -200, 8},
        {"wholly right", 60, 8},   {"wholly above", 6, -60}, {"wholly below", 6, 40},
    };
    const int view_w = 60, view_h = 40, border = 30;
    size_to(24);
    for (const int depth : DEPTHS) {
        for (const offset &one : cases) {
            for (const bool clipping : {true, false}) {
                SCOPED_TRACE(std::to_string(depth) + " bits, text off " + one.where +
                             (clipping ? "" : ", clipping off"));
                BITMAP *whole = create_bitmap_ex(depth, view_w + 2 * border, view_h + 2 * border);
                fill_pattern(whole);
                alfont_textout_aa(whole, drawn, "Mg@W", border + one.x, border + one.y, bright_color(depth));

                BITMAP *outer = create_bitmap_ex(depth, view_w + 2 * border, view_h + 2 * border);
                fill_pattern(outer);
                BITMAP *untouched = create_bitmap_ex(depth, outer->w, outer->h);
                blit(outer, untouched, 0, 0, 0, 0, outer->w, outer->h);
                BITMAP *view = create_sub_bitmap(outer, border, border, view_w, view_h);
                if (!clipping) {
                    set_clip_rect(view, 20, 10, 30, 20);
                    set_clip_state(view, FALSE);
                }
                alfont_textout_aa(view, drawn, "Mg@W", one.x, one.y, bright_color(depth));

                // Inside the window: as the larger bitmap shows it; outside: untouched.
                blit(whole, untouched, border, border, border, border, view_w, view_h);
                EXPECT_TRUE(same_pixels(outer, untouched));
                destroy_bitmap(view);
                destroy_bitmap(outer);
                destroy_bitmap(untouched);
                destroy_bitmap(whole);
            }
        }
    }
}

// The clip rectangle bounds drawing as the bitmap's edges do. The text
// crosses every edge of the rectangle, so each cut is seen.
TEST_F(TextLayerDrawing, TheClipRectangleCutsTheText)
{
    const int left = 14, top = 13, right = 40, bottom = 27;
    size_to(30);
    for (const int depth : DEPTHS) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        BITMAP *clipped = create_bitmap_ex(depth, 100, 50);
        BITMAP *expected = create_bitmap_ex(depth, 100, 50);
        BITMAP *full = create_bitmap_ex(depth, 100, 50);
        fill_pattern(clipped);
        fill_pattern(expected);
        fill_pattern(full);
        alfont_textout_aa(full, drawn, "W@g", 5, 5, bright_color(depth));
        bool inked_left = false, inked_right = false, inked_above = false, inked_below = false;
        for (int y = top; y <= bottom; y++) {
            inked_left |= getpixel(full, left - 1, y) != getpixel(expected, left - 1, y);
            inked_right |= getpixel(full, right + 1, y) != getpixel(expected, right + 1, y);
        }
        for (int x = left; x <= right; x++) {
            inked_above |= getpixel(full, x, top - 1) != getpixel(expected, x, top - 1);
            inked_below |= getpixel(full, x, bottom + 1) != getpixel(expected, x, bottom + 1);
        }
        ASSERT_TRUE(inked_left && inked_right && inked_above && inked_below);

        set_clip_rect(clipped, left, top, right, bottom);
        alfont_textout_aa(clipped, drawn, "W@g", 5, 5, bright_color(depth));
        blit(full, expected, left, top, left, top, right - left + 1, bottom - top + 1);
        EXPECT_TRUE(same_pixels(clipped, expected));
        destroy_bitmap(clipped);
        destroy_bitmap(expected);
        destroy_bitmap(full);
    }
}

// Bitmaps other than memory ones are drawn through Allegro's line switching.
// The display-less system driver has no video or system bitmaps, but a
// memory bitmap marked as a system one switches lines through its plain line
// table, so the same text must come out the same.
TEST_F(TextLayerDrawing, LineSwitchedBitmapsGetTheSameText)
{
    size_to(20);
    for (const int depth : DEPTHS) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        BITMAP *switched = create_bitmap_ex(depth, 80, 30);
        BITMAP *memory = create_bitmap_ex(depth, 80, 30);
        fill_pattern(switched);
        fill_pattern(memory);
        switched->id |= BMP_ID_SYSTEM;
        ASSERT_FALSE(is_memory_bitmap(switched));
        alfont_textout_aa(switched, drawn, "Qg@", -3, -2, bright_color(depth));
        switched->id &= ~BMP_ID_SYSTEM;
        alfont_textout_aa(memory, drawn, "Qg@", -3, -2, bright_color(depth));
        EXPECT_TRUE(same_pixels(switched, memory));
        destroy_bitmap(switched);
        destroy_bitmap(memory);
    }
}

// Positions at the ends of the int range draw nothing and never overflow.
TEST_F(TextLayerDrawing, FarAwayPositionsDrawNothing)
{
    size_to(24);
    alfont_text_mode(makecol_depth(16, 0, 0, 255));
    BITMAP *bmp = create_bitmap_ex(16, 40, 30);
    BITMAP *untouched = create_bitmap_ex(16, 40, 30);
    fill_pattern(bmp);
    fill_pattern(untouched);
    const int positions[][2] = {{INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MAX}, {0, INT_MIN}, {INT_MAX, INT_MAX},
                                {INT_MIN, INT_MIN}, {INT_MAX - 5, 5}, {5, INT_MAX - 5}};
    for (const auto &position : positions)
        alfont_textout_aa(bmp, drawn, "MMMM", position[0], position[1], 0xFFFF);
    EXPECT_TRUE(same_pixels(bmp, untouched));
    destroy_bitmap(bmp);
    destroy_bitmap(untouched);
}
