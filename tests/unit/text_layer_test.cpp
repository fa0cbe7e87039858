// Starting and stopping the text layer, loading fonts, and sizing them.
#include <alfont.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "text_layer_reference.h"

// Read before any test runs: the background mode the layer starts with.
static const int initial_text_mode = alfont_text_mode(0);

// Binary mode and an explicit length write zero bytes and line ends unchanged. A file of the same
// name is overwritten.
static std::string write_temp_file(const char *name, const std::string &contents)
{
    const std::string path = ::testing::TempDir() + name;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    return path;
}

// The two exits stop the layer if something started it earlier, and show that stopping a stopped
// layer is harmless. Loading must then give null.
TEST(TextLayerLifecycle, NothingLoadsOrStopsBeforeTheLayerStarts)
{
    alfont_exit();
    alfont_exit();
    EXPECT_EQ(alfont_load_font(SORVANE_TEST_FONT), nullptr);
}

// Starts are not counted: after two of them a single exit is enough, as the refused load shows.
// The last exit repeats a stop already made.
TEST(TextLayerLifecycle, StartingTwiceSucceedsAndOneExitStops)
{
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ALFONT_FONT *loaded = alfont_load_font(SORVANE_TEST_FONT);
    ASSERT_NE(loaded, nullptr);
    alfont_destroy_font(loaded);
    alfont_exit();
    EXPECT_EQ(alfont_load_font(SORVANE_TEST_FONT), nullptr);
    alfont_exit();
}

TEST(TextLayerLifecycle, LoadFailsForWhatIsNotAReadableFont)
{
    const std::string text_file = write_temp_file("not_a_font.ttf", "This is plain text, not a font.\n");
    const std::string empty_file = write_temp_file("empty.ttf", "");
    // The length is given because the bytes start with a zero, at which a plain C string would
    // end.
    const std::string cut_font = write_temp_file("cut.ttf", std::string("\0\1\0\0\0\x10\0\x80", 8));
    // Some of these cannot be opened at all, others open but hold no usable font; the last is a
    // directory. Each must give null.
    const std::vector<std::string> paths = {"/nonexistent/mrs2.ttf", "", text_file, empty_file, cut_font,
                                            ::testing::TempDir()};
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    for (const std::string &path : paths)
        EXPECT_EQ(alfont_load_font(path.c_str()), nullptr) << path;
    EXPECT_EQ(alfont_load_font(nullptr), nullptr);
    alfont_exit();
}

TEST(TextLayerLifecycle, RelativeNamesAreFoundFromTheWorkingDirectory)
{
    const std::string font_path = SORVANE_TEST_FONT;
    // Splits at the last slash, so "fonts/a.ttf" becomes "fonts" and "a.ttf". The font path must
    // therefore contain a slash.
    const std::string directory = font_path.substr(0, font_path.rfind('/'));
    const std::string name = font_path.substr(font_path.rfind('/') + 1);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ALFONT_FONT *loaded = alfont_load_font(name.c_str());
    EXPECT_NE(loaded, nullptr);
    alfont_destroy_font(loaded);
    alfont_exit();
    // The working directory belongs to the whole process; left changed, it would make later tests
    // resolve relative paths from the font's directory.
    ASSERT_EQ(chdir(previous), 0);
}

TEST(TextLayerLifecycle, ALoadedScalableFontHasHeight8)
{
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ALFONT_FONT *loaded = alfont_load_font(SORVANE_TEST_FONT);
    ASSERT_NE(loaded, nullptr);
    // No size has been asked for yet: loading itself must set this height.
    EXPECT_EQ(alfont_get_font_height(loaded), 8);
    alfont_destroy_font(loaded);
    alfont_exit();
}

TEST(TextLayerLifecycle, TextModeStartsOpaqueAndReturnsThePreviousMode)
{
    // The value was captured during static initialisation, because by now other tests may have
    // changed the mode.
    EXPECT_EQ(initial_text_mode, 0);
    const int before = alfont_text_mode(-1);
    // Each call returns the mode it replaces: setting 1234 gives back -1, and the next call gives
    // back 1234.
    EXPECT_EQ(alfont_text_mode(1234), -1);
    EXPECT_EQ(alfont_text_mode(-1), 1234);
    alfont_text_mode(before);
}

TEST(TextLayerLifecycle, NullArgumentsAreRefusedQuietly)
{
    start_allegro_for_tests();
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ALFONT_FONT *loaded = alfont_load_font(SORVANE_TEST_FONT);
    ASSERT_NE(loaded, nullptr);
    BITMAP *bmp = create_bitmap_ex(16, 40, 20);
    BITMAP *untouched = create_bitmap_ex(16, 40, 20);
    // Both bitmaps start in one colour, so anything a refused call draws, glyph or background,
    // shows in the comparison below.
    clear_to_color(bmp, 1234);
    clear_to_color(untouched, 1234);

    alfont_destroy_font(nullptr);
    EXPECT_EQ(alfont_set_font_size(nullptr, 8), ALFONT_ERROR);
    EXPECT_EQ(alfont_get_font_height(nullptr), 0);
    alfont_textout_aa(nullptr, loaded, "M", 0, 0, 0xFFFF);
    alfont_textout_aa(bmp, nullptr, "M", 0, 0, 0xFFFF);
    alfont_textout_aa(bmp, loaded, nullptr, 0, 0, 0xFFFF);
    EXPECT_TRUE(same_pixels(bmp, untouched));

    destroy_bitmap(bmp);
    destroy_bitmap(untouched);
    alfont_destroy_font(loaded);
    alfont_exit();
}

// Stopping the library frees its faces: a font left over must neither touch
// its face again nor leak what the layer allocated for it.
TEST(TextLayerLifecycle, AFontOutlivingTheLayerIsStillReleasedSafely)
{
    start_allegro_for_tests();
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ALFONT_FONT *loaded = alfont_load_font(SORVANE_TEST_FONT);
    ASSERT_NE(loaded, nullptr);
    // The layer stops while the font is still held, and the new start does not bring its face
    // back.
    alfont_exit();
    ASSERT_EQ(alfont_init(), ALFONT_OK);

    // A new height needs the face, which is gone, so it is refused. Height 8 is the one already
    // set since loading, so asking for it succeeds without the face.
    EXPECT_EQ(alfont_set_font_size(loaded, 20), ALFONT_ERROR);
    EXPECT_EQ(alfont_set_font_size(loaded, 8), ALFONT_OK);
    BITMAP *bmp = create_bitmap_ex(16, 20, 20);
    clear_bitmap(bmp);
    alfont_textout_aa(bmp, loaded, "M", 2, 2, 0xFFFF);
    // The bitmap was cleared to 0, so a non-zero pixel here, 3 right of and 5 below the text's
    // origin, is ink from the M.
    EXPECT_NE(getpixel(bmp, 5, 7), 0) << "the kept images still draw";
    destroy_bitmap(bmp);
    alfont_destroy_font(loaded);
    alfont_exit();
}

// Run under LeakSanitizer, this finds anything a font or a start of the
// layer keeps after it is released.
TEST(TextLayerLifecycle, ReleasingFontsAndTheLayerFreesEverything)
{
    // Repeating the whole cycle also shows that the layer can be started afresh after each stop.
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(alfont_init(), ALFONT_OK);
        ALFONT_FONT *first = alfont_load_font(SORVANE_TEST_FONT);
        ALFONT_FONT *second = alfont_load_font(SORVANE_TEST_FONT);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Going from 8 to 30 to 12 makes the font replace its images twice, while the second font
        // is released at the height it was loaded with.
        EXPECT_EQ(alfont_set_font_size(first, 30), ALFONT_OK);
        EXPECT_EQ(alfont_set_font_size(first, 12), ALFONT_OK);
        alfont_destroy_font(first);
        alfont_destroy_font(second);
        alfont_exit();
    }
}

// A bitmap font of one 10-pixel strike: a 4 x 3 ring for 'A', its top 5
// above the baseline and 1 right of the pen, which then moves on by 6.
static const char BLOCK_BDF[] = R"(STARTFONT 2.1
FONT -sorvane-block-medium-r-normal--10-100-75-75-c-60-iso8859-1
SIZE 10 75 75
FONTBOUNDINGBOX 6 10 0 -2
STARTPROPERTIES 4
FONT_ASCENT 8
FONT_DESCENT 2
CHARSET_REGISTRY "ISO8859"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 600 0
DWIDTH 6 0
BBX 4 3 1 2
BITMAP
F0
90
F0
ENDCHAR
ENDFONT
)";

// A font of fixed sizes only: its strike serves the heights it fits under,
// and its 1-bit glyphs draw at full coverage where their bits are set.
TEST(TextLayerFixedSizes, AStrikeServesTheHeightsItFitsUnder)
{
    start_allegro_for_tests();
    const std::string path = write_temp_file("block.bdf", BLOCK_BDF);
    ASSERT_EQ(alfont_init(), ALFONT_OK);
    ALFONT_FONT *block = alfont_load_font(path.c_str());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(alfont_get_font_height(block), 10) << "with no strike of 8 or less, the smallest";
    // The only strike is 8 + 2 = 10 high. It does not fit under 9, which is refused; 12 accepts
    // it, but the height reported stays 10.
    EXPECT_EQ(alfont_set_font_size(block, 9), ALFONT_ERROR);
    EXPECT_EQ(alfont_set_font_size(block, 12), ALFONT_OK);
    EXPECT_EQ(alfont_get_font_height(block), 10);

    // Text at (2, 1) has its baseline at 1 + 8 = 9, so a ring whose top is 5 above it starts in
    // row 4. Its left edge is 2 + 1 = 3; the pen then moves on by 6, putting the second ring at
    // column 9.
    const char *const picture[] = {
        "....................", "....................", "....................", "....................",
        "...####..####.......", "...#..#..#..#.......", "...####..####.......", "....................",
    };
    // Neither black nor the text colour, so the holes of the rings and the pixels around them show
    // whether they were left alone.
    const int background = 0x0841;
    BITMAP *bmp = create_bitmap_ex(16, 20, 8);
    clear_to_color(bmp, background);
    const int previous_mode = alfont_text_mode(-1);
    alfont_textout_aa(bmp, block, "AA", 2, 1, 0xFFFF);
    // Put back before the comparison, since a failing ASSERT_EQ leaves the test at once.
    alfont_text_mode(previous_mode);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 20; x++)
            ASSERT_EQ(getpixel(bmp, x, y), picture[y][x] == '#' ? 0xFFFF : background) << x << ", " << y;
    destroy_bitmap(bmp);
    alfont_destroy_font(block);
    alfont_exit();
}

// Holds the layer's font beside a FreeType face opened from the same file. The face has a library
// of its own, so sizing one never moves the other, and a test can size the layer's font and then
// ask whether it draws as the reference does at a given pixel size.
class TextLayerSizing : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_allegro_for_tests();
        ASSERT_EQ(alfont_init(), ALFONT_OK);
        sized = alfont_load_font(SORVANE_TEST_FONT);
        ASSERT_NE(sized, nullptr);
        reference = open_reference_font();
        // The reference draws glyphs only, so the layer must not fill a background box behind
        // them.
        alfont_text_mode(-1);
    }
    void TearDown() override
    {
        close_reference_font(&reference);
        alfont_destroy_font(sized);
        alfont_exit();
    }
    // Draws the same text with the layer and with the reference at
    // `pixel_size`; the font's ascender and its glyphs show in the result.
    ::testing::AssertionResult draws_like_pixel_size(int pixel_size)
    {
        BITMAP *actual = create_bitmap_ex(32, 160, 90);
        BITMAP *expected = create_bitmap_ex(32, 160, 90);
        clear_bitmap(actual);
        clear_bitmap(expected);
        const int white = makecol_depth(32, 255, 255, 255);
        alfont_textout_aa(actual, sized, "Mg|", 3, 4, white);
        reference_textout(expected, reference.face, pixel_size, "Mg|", 3, 4, white);
        // The result is kept in a variable so that both bitmaps can be freed before returning.
        const ::testing::AssertionResult same = same_pixels(actual, expected);
        destroy_bitmap(actual);
        destroy_bitmap(expected);
        return same;
    }
    // Null until loaded: TearDown runs even when SetUp fails, and destroying a null font is
    // accepted.
    ALFONT_FONT *sized = nullptr;
    reference_font reference{};
};

// Several pixel sizes can give one height and some heights none, so each
// height is held to FreeType's own metrics, by its height and by the glyphs
// the chosen size draws.
TEST_F(TextLayerSizing, ReachesTheHeightExactlyOrTheLargestBelow)
{
    int exact_heights = 0;
    int heights_below = 0;
    for (int height = 1; height <= 64; height++) {
        SCOPED_TRACE("height " + std::to_string(height));
        // Taken before the call, because a refused height must leave this one in place. The first
        // request, 1, meets the height 8 set by loading.
        const int before = alfont_get_font_height(sized);
        const int pixel_size = reference_pixel_size(reference.face, height);
        const int result = alfont_set_font_size(sized, height);
        // Zero means that even the smallest size is taller than asked, so the layer has to refuse.
        if (pixel_size == 0) {
            EXPECT_EQ(result, ALFONT_ERROR);
            EXPECT_EQ(alfont_get_font_height(sized), before);
            continue;
        }
        int ascender;
        // The search above left the face at another size; this call sets the chosen one and gives
        // its true height, which may be below the height asked for.
        const int reached = reference_line_height(reference.face, pixel_size, &ascender);
        EXPECT_EQ(result, ALFONT_OK);
        EXPECT_EQ(alfont_get_font_height(sized), reached);
        // The height alone cannot tell apart two pixel sizes that share it, but the glyphs can.
        EXPECT_TRUE(draws_like_pixel_size(pixel_size));
        (reached == height ? exact_heights : heights_below)++;
    }
    // These counts keep the test from passing on a font that hardly exercises it: over 40 of the
    // 64 heights must be met exactly, and at least one only from below.
    EXPECT_GT(exact_heights, 40);
    EXPECT_GT(heights_below, 0) << "the font should leave some heights out";
}

// Asking again for the current height must report success and leave the font able to draw, with
// the same glyphs as before.
TEST_F(TextLayerSizing, TheHeightAlreadySetIsKept)
{
    ASSERT_EQ(alfont_set_font_size(sized, 24), ALFONT_OK);
    EXPECT_EQ(alfont_set_font_size(sized, 24), ALFONT_OK);
    EXPECT_EQ(alfont_get_font_height(sized), 24);
    EXPECT_TRUE(draws_like_pixel_size(reference_pixel_size(reference.face, 24)));
}

// A refused size leaves the font as it was, still drawing at its old height.
TEST_F(TextLayerSizing, RefusedHeightsLeaveTheFontAsItWas)
{
    ASSERT_EQ(alfont_set_font_size(sized, 17), ALFONT_OK);
    // Zero and the negative heights are never valid; 1 is positive but lower than this font can
    // go. The drawing is checked each time as well, since a refused call could keep the height and
    // still disturb the glyphs.
    for (const int height : {0, -1, INT_MIN, 1}) {
        SCOPED_TRACE("height " + std::to_string(height));
        EXPECT_EQ(alfont_set_font_size(sized, height), ALFONT_ERROR);
        EXPECT_EQ(alfont_get_font_height(sized), 17);
        EXPECT_TRUE(draws_like_pixel_size(reference_pixel_size(reference.face, 17)));
    }
}
