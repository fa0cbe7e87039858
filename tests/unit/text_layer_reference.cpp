/*
 * Works out expected pictures and metrics apart from the text layer: FreeType sizes, loads and
 * renders each character, and Allegro blends the pixels one at a time. A wanted height is first
 * turned into a pixel size by trying sizes in turn; the drawing and advance functions then take
 * that size and set it on the face again before loading glyphs. The face is shared state, so its
 * size and glyph slot hold whatever the last call left in them.
 */
#include "text_layer_reference.h"

#include <cerrno>
#include <cstdlib>

const int MAX_REFERENCE_SIZE = 256;
// Drawing and measuring load glyphs with the same flags, so the advances summed agree with the
// glyphs drawn.
const FT_Int32 REFERENCE_LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_FORCE_AUTOHINT;

void start_allegro_for_tests(void)
{
    static bool started = false;
    if (!started) {
        // A failed ASSERT_EQ returns from this function only, before the flag is set, so a later
        // call tries again.
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        started = true;
    }
}

reference_font open_reference_font(void)
{
    reference_font reference{};
    EXPECT_EQ(FT_Init_FreeType(&reference.library), 0);
    EXPECT_EQ(FT_New_Face(reference.library, SORVANE_TEST_FONT, 0, &reference.face), 0);
    return reference;
}

void close_reference_font(reference_font *reference)
{
    FT_Done_Face(reference->face);
    FT_Done_FreeType(reference->library);
}

static int rounded_pixels(FT_Pos value)
{
    // FreeType measures in 64ths of a pixel; adding half a pixel first rounds to the nearest: 95
    // gives 1, 96 gives 2.
    return static_cast<int>((value + 32) / 64);
}

int reference_line_height(FT_Face face, int pixel_size, int *ascender)
{
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)), 0);
    *ascender = rounded_pixels(face->size->metrics.ascender);
    // The descender is negative below the baseline, hence the sign change. Ascender 594 and
    // descender -150 give 9 + 2 = 11.
    return *ascender + rounded_pixels(-face->size->metrics.descender);
}

int reference_pixel_size(FT_Face face, int height)
{
    int exact = 0;
    int below = 0;
    // Line height need not change with each size, so the scan runs to the end and the last match
    // wins: if sizes 9 and 10 are both 12 high, 12 gives 10. It leaves the face at the last size
    // tried.
    for (int size = 1; size <= MAX_REFERENCE_SIZE; size++) {
        int ascender;
        const int line_height = reference_line_height(face, size, &ascender);
        if (line_height == height)
            exact = size;
        else if (line_height < height)
            below = size;
    }
    return exact != 0 ? exact : below;
}

static void put_coverage(BITMAP *bmp, int x, int y, int color, int coverage)
{
    if (bitmap_color_depth(bmp) == 8) {
        if (coverage >= 128)
            putpixel(bmp, x, y, color);
        return;
    }
    set_trans_blender(0, 0, 0, coverage);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    putpixel(bmp, x, y, color);
    // The drawing mode is global: left translucent, it would blend later putpixel calls too.
    solid_mode();
}

void reference_textout(BITMAP *bmp, FT_Face face, int pixel_size, const char *text, int x, int y, int color)
{
    int ascender;
    reference_line_height(face, pixel_size, &ascender);
    int pen = x;
    // Bytes are read as unsigned, so 0xE9 asks for character 233, not a negative code.
    for (const unsigned char *code = reinterpret_cast<const unsigned char *>(text); *code != 0; code++) {
        ASSERT_EQ(FT_Load_Char(face, *code, REFERENCE_LOAD_FLAGS), 0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
        const FT_Bitmap &image = face->glyph->bitmap;
        ASSERT_EQ(image.pixel_mode, FT_PIXEL_MODE_GRAY);
        // With pen 3, y 4, ascender 19, left bearing 1 and top 15, the first pixel lands at (4,
        // 8). Rows are pitch bytes apart, which may exceed the width.
        for (unsigned row = 0; row < image.rows; row++)
            for (unsigned column = 0; column < image.width; column++)
                put_coverage(bmp, pen + face->glyph->bitmap_left + static_cast<int>(column),
                             y + ascender - face->glyph->bitmap_top + static_cast<int>(row), color,
                             image.buffer[static_cast<int>(row) * image.pitch + static_cast<int>(column)]);
        // Each advance is rounded by itself: two of 90/64 move the pen by 2, though their sum
        // would round to 3.
        pen += rounded_pixels(face->glyph->advance.x);
    }
}

int reference_advance(FT_Face face, int pixel_size, const char *text)
{
    int ascender;
    reference_line_height(face, pixel_size, &ascender);
    int advance = 0;
    for (const unsigned char *code = reinterpret_cast<const unsigned char *>(text); *code != 0; code++) {
        EXPECT_EQ(FT_Load_Char(face, *code, REFERENCE_LOAD_FLAGS), 0);
        advance += rounded_pixels(face->glyph->advance.x);
    }
    return advance;
}

int allegro_trans_pixel(int depth, int color, int pixel, int alpha)
{
    BITMAP *dot = create_bitmap_ex(depth, 1, 1);
    putpixel(dot, 0, 0, pixel);
    put_coverage(dot, 0, 0, color, alpha);
    const int result = getpixel(dot, 0, 0);
    destroy_bitmap(dot);
    return result;
}

::testing::AssertionResult same_pixels(BITMAP *actual, BITMAP *expected)
{
    if (actual->w != expected->w || actual->h != expected->h)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < actual->h; y++)
        for (int x = 0; x < actual->w; x++) {
            const int got = getpixel(actual, x, y);
            const int wanted = getpixel(expected, x, y);
            if (got != wanted)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << got << ", expected " << wanted;
        }
    return ::testing::AssertionSuccess();
}

// Colours depend only on position and depth, so two bitmaps filled alike start out equal and can
// be compared after drawing.
void fill_pattern(BITMAP *bmp)
{
    const int depth = bitmap_color_depth(bmp);
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++) {
            const int red = (x * 37 + y * 11) & 255;
            const int green = (x * 5 + y * 53) & 255;
            const int blue = (x * 97 + y * 29 + 40) & 255;
            putpixel(bmp, x, y, depth == 8 ? (x * 7 + y * 3) & 255 : makecol_depth(depth, red, green, blue));
        }
}
