// Setting up the rain and drawing its frames, against a text layer that
// records what it is asked to draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "rain_fixture.h"
#include "recording_text_layer.h"

namespace {

class RainFrame : public RainFixture {
protected:
    void SetUp() override
    {
        reset_text_layer_record();
        RainFixture::SetUp();
    }
};

// The box starts inside out, with left and top huge and right and bottom at -1, so the first
// matching pixel sets all four sides. If none matches, left stays greater than right.
struct lit_area {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int other = 0;  // lit pixels of any colour but `colour`
};

lit_area find_colour(BITMAP *bitmap, int colour)
{
    lit_area area;
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++) {
            const int pixel = getpixel(bitmap, x, y);
            if (pixel == colour) {
                area.left = std::min(area.left, x);
                area.top = std::min(area.top, y);
                area.right = std::max(area.right, x);
                area.bottom = std::max(area.bottom, y);
            } else if (pixel != 0) {
                // Black pixels are neither in the box nor counted here.
                area.other++;
            }
        }
    return area;
}

// Where two bitmaps differ: the number of pixels and the first of them.
struct pixel_difference {
    int count = 0;
    int x = -1, y = -1;
};

pixel_difference compare_pixels(BITMAP *actual, BITMAP *expected)
{
    // The scan goes row by row, and the count is raised only at a pixel that differs. Only the
    // first raise sees 0, so x and y keep the topmost difference, the leftmost in its row, and
    // stay -1 if there is none.
    pixel_difference difference;
    for (int y = 0; y < expected->h; y++)
        for (int x = 0; x < expected->w; x++)
            if (getpixel(actual, x, y) != getpixel(expected, x, y) && difference.count++ == 0) {
                difference.x = x;
                difference.y = y;
            }
    return difference;
}

TEST_F(RainFrame, SetUpStartsTheLayerInTheWindowsDirectoryAndLaysOutTheColumns)
{
    set_up_rain();
    EXPECT_EQ(text_state, TEXT_READY);
    EXPECT_EQ(text_layer.init_calls, 1);
    // The font is loaded by its bare name, so the process has to be in the Windows directory by
    // then.
    EXPECT_EQ(working_directory(), windir);
    EXPECT_EQ(text_layer.loaded_files, std::vector<std::string>{"mrs2.ttf"});
    EXPECT_EQ(text_layer.text_modes, std::vector<int>{-1});
    EXPECT_EQ(text_layer.font_sizes, std::vector<int>{8});
    EXPECT_EQ(column_count, 71);
    EXPECT_EQ(glyph_set_length, 48);
    // Columns are 9 pixels apart: 70 * 9 = 630, and the last cell ends at pixel 638.
    EXPECT_EQ(columns[70].x, 630);
    EXPECT_EQ(notice_color, makecol(255, 0, 0));

    rain_shutdown();
    EXPECT_EQ(text_layer.destroy_calls, 1);
    EXPECT_EQ(text_layer.exit_calls, 1);
    EXPECT_EQ(rain_font, nullptr);
    EXPECT_EQ(text_state, TEXT_READY);
}

// The set-up seeds rand with the time, once, and only then resets the
// columns from left to right: seeding with the time of the set-up and
// resetting in that order gives the same columns again.
TEST_F(RainFrame, SetUpSeedsWithTheTimeThenResetsTheColumnsLeftToRight)
{
    std::srand(1);  // a generator state that the set-up must not draw from
    // The clock may tick over during the set-up, so its seed is only known to lie between these
    // two readings.
    const std::time_t before = std::time(nullptr);
    set_up_rain();
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(column_count, 71);
    // A copy, because the replay below resets the same global columns.
    const std::vector<rain_column> laid_out(columns, columns + column_count);

    auto same_as_laid_out = [&] {
        for (int index = 0; index < column_count; index++) {
            const rain_column &column = columns[index];
            const rain_column &expected = laid_out[static_cast<std::size_t>(index)];
            // Glyphs are compared only up to the column's length, as a reset does not write the
            // entries beyond it.
            if (column.length != expected.length || column.x != expected.x || column.y != expected.y ||
                column.speed != expected.speed ||
                std::memcmp(column.glyphs, expected.glyphs, static_cast<std::size_t>(column.length)) != 0)
                return false;
        }
        return true;
    };
    bool replayed = false;
    for (std::time_t seed = before; seed <= after && !replayed; seed++) {
        std::srand(static_cast<unsigned>(seed));
        for (int index = 0; index < column_count; index++)
            reset_column(index);
        replayed = same_as_laid_out();
    }
    EXPECT_TRUE(replayed) << "the columns are not those of srand(time) and resets from column 0 up";
}

TEST_F(RainFrame, AScreenWiderThanTheTableStopsAtSixHundredColumns)
{
    set_up_rain(6000);
    // At 9 pixels each, 6000 pixels have room for 666 columns, so here the table sets the limit
    // and not the screen.
    EXPECT_EQ(column_count, 600);
}

TEST_F(RainFrame, WithoutAUsableWindirTheFontIsLookedForWhereTheProcessIs)
{
    // One round has WINDIR unset, the other has it name a directory that does not exist. Either
    // way the set-up must stay where it is and still load the font.
    for (const char *value : {static_cast<const char *>(nullptr), "/nonexistent/windows"}) {
        reset_text_layer_record();
        if (value == nullptr)
            unsetenv("WINDIR");
        else
            setenv("WINDIR", value, 1);
        set_up_rain();
        EXPECT_EQ(working_directory(), original_directory) << (value ? value : "(unset)");
        EXPECT_EQ(text_state, TEXT_READY);
        rain_shutdown();
    }
}

// The first fields script the text layer and the mode; the rest is what must follow. notice_left
// centres the text in Allegro's 8-pixel font: "Alfont Error" has 12 letters, 96 pixels, so it
// starts at 320 - 48 = 272, and a notice of 14 letters starts at 264.
struct notice_case {
    const char *name;
    int init_result;
    bool font_loads;
    int preview;
    int expected_state;
    const char *notice;
    int notice_left;  // on a 640 by 480 bitmap
    bool enters_windir;
    int loads_tried;
    int destroys_at_shutdown;
    int exits_at_shutdown;
};

void PrintTo(const notice_case &c, std::ostream *out)
{
    *out << c.name;
}

class RainNotice : public RainFrame, public ::testing::WithParamInterface<notice_case> {
};

TEST_P(RainNotice, EveryFrameShowsTheNoticeInRedAndTheShutdownReleasesWhatWasTaken)
{
    const notice_case c = GetParam();
    // The results have to be scripted before the set-up, which is where the layer is started and
    // the font loaded.
    text_layer.init_result = c.init_result;
    text_layer.font_loads = c.font_loads;
    preview_mode = c.preview;
    set_up_rain();
    // The flag is a global, so it is raised only around the calls under test and is back at 0
    // before the fixture's TearDown.
    preview_mode = 0;
    EXPECT_EQ(text_state, c.expected_state);
    EXPECT_EQ(column_count, 0);
    EXPECT_EQ(static_cast<int>(text_layer.loaded_files.size()), c.loads_tried);
    EXPECT_EQ(working_directory(), c.enters_windir ? windir : original_directory);

    // Starting from white shows that the frame is really cleared: a pixel left over would differ
    // from the black reference.
    clear_to_color(back_buffer, makecol(255, 255, 255));
    preview_mode = c.preview;
    for (int frame = 0; frame < 3; frame++) {
        rain_draw();
        // Stepping between the frames must not disturb the notice, though there are no columns to
        // move.
        rain_step();
    }
    preview_mode = 0;
    EXPECT_TRUE(text_layer.drawn.empty());

    // The frame is the notice's text in Allegro's font at its place, on black.
    BITMAP *reference = create_bitmap(640, 480);
    clear_bitmap(reference);
    // A background of -1 leaves the black around the letters as it is. Since whole bitmaps are
    // compared, a stray pixel anywhere fails, not only a wrong letter.
    textout_ex(reference, font, c.notice, c.notice_left, 240, makecol(255, 0, 0), -1);
    const pixel_difference difference = compare_pixels(back_buffer, reference);
    destroy_bitmap(reference);
    EXPECT_EQ(difference.count, 0) << "first at " << difference.x << ", " << difference.y;

    preview_mode = c.preview;
    rain_shutdown();
    preview_mode = 0;
    EXPECT_EQ(text_layer.destroy_calls, c.destroys_at_shutdown);
    EXPECT_EQ(text_layer.exit_calls, c.exits_at_shutdown);
    EXPECT_EQ(text_state, TEXT_READY);
}

// Each state stops the set-up at a different point. A layer that fails to start leaves nothing to
// release and no directory change. A missing font comes after the directory change and one load,
// so the layer must be exited but there is no font to destroy. The preview touches neither.
INSTANTIATE_TEST_SUITE_P(
    States, RainNotice,
    ::testing::Values(
        notice_case{"LayerError", -1, true, 0, TEXT_LAYER_ERROR, "Alfont Error", 272, false, 0, 0, 0},
        notice_case{"FontMissing", ALFONT_OK, false, 0, TEXT_FONT_MISSING, "Font Not Found", 264, true, 1, 0, 1},
        notice_case{"Preview", ALFONT_OK, true, 1, TEXT_READY, "No GDI Preview", 264, false, 0, 0, 0}),
    [](const ::testing::TestParamInfo<notice_case> &case_info) { return std::string(case_info.param.name); });

TEST_F(RainFrame, PreviewSetUpStartsNoTextLayer)
{
    preview_mode = 1;
    set_up_rain();
    preview_mode = 0;
    EXPECT_EQ(text_layer.init_calls, 0);
    EXPECT_EQ(working_directory(), original_directory);
}

TEST_F(RainFrame, ShadeRampRunsFromPaleGreenToBlack)
{
    struct row {
        int index, red, green, blue;
    };
    // The fall is not linear: halfway, at index 128, green is 105 and not 127, and red is already
    // down to 24.
    const row telling_rows[] = {{0, 96, 254, 175}, {1, 96, 252, 174},  {16, 85, 233, 154}, {64, 54, 174, 98},
                                {128, 24, 105, 43}, {192, 5, 47, 10}, {224, 1, 21, 2},     {250, 0, 3, 0},
                                {255, 0, 0, 0}};
    for (const row &r : telling_rows) {
        int red, green, blue;
        shade_components(r.index, &red, &green, &blue);
        EXPECT_EQ(red, r.red) << "index " << r.index;
        EXPECT_EQ(green, r.green) << "index " << r.index;
        EXPECT_EQ(blue, r.blue) << "index " << r.index;
    }

    set_up_rain();
    for (int index = 0; index < SHADE_COUNT; index++) {
        int red, green, blue;
        shade_components(index, &red, &green, &blue);
        ASSERT_EQ(shade_ramp[index], makecol(red, green, blue)) << "index " << index;
    }
    // At 16 bits the brightest shade keeps 12 of 31 red, 63 of 63 green, 21 of 31 blue.
    EXPECT_EQ(getr16(shade_ramp[0]) >> 3, 12);
    // Allegro's getters widen the stored bits to 8, and the shift undoes that: green keeps 6 bits,
    // 254 >> 2 = 63, and blue 5 bits, 175 >> 3 = 21.
    EXPECT_EQ(getg16(shade_ramp[0]) >> 2, 63);
    EXPECT_EQ(getb16(shade_ramp[0]) >> 3, 21);
    EXPECT_EQ(shade_ramp[255], 0);
}

TEST_F(RainFrame, ColumnsAreDrawnLeftToRightEachFromItsTopDownInTheRampsShades)
{
    set_up_rain();
    // Shades made distinct, so that a drawn colour tells its ramp index.
    for (int index = 0; index < SHADE_COUNT; index++)
        shade_ramp[index] = 1000 + index;
    column_count = 2;
    const int lengths[] = {50, 80};
    // The first column starts above the bitmap and the second runs past its foot, 17 + 79 * 9 =
    // 728, yet all 50 + 80 glyphs must reach the text layer.
    const int tops[] = {-300, 17};
    for (int c = 0; c < 2; c++) {
        columns[c].length = lengths[c];
        columns[c].y = tops[c];
        for (int k = 0; k < lengths[c]; k++)
            columns[c].glyphs[k] = GLYPH_SET[(k + c) % 48];
    }

    rain_draw();
    ASSERT_EQ(text_layer.drawn.size(), 130u);
    std::size_t at = 0;
    std::vector<std::vector<int>> shades(2);
    for (int c = 0; c < 2; c++)
        for (int k = lengths[c] - 1; k >= 0; k--, at++) {
            const text_call &call = text_layer.drawn[at];
            ASSERT_EQ(call.text, std::string(1, columns[c].glyphs[k])) << "column " << c << " glyph " << k;
            ASSERT_EQ(call.x, c * 9);
            ASSERT_EQ(call.y, tops[c] + (lengths[c] - 1 - k) * 9);
            shades[c].push_back(call.color - 1000);
        }
    // The shades fit 255 * k / (length - 1) rounded down: for 50 glyphs, k = 49 gives 255, k = 48
    // gives 249 and k = 47 gives 244. With 80 glyphs the steps are smaller: 255, 251, 248.
    EXPECT_EQ(std::vector<int>(shades[0].begin(), shades[0].begin() + 3), (std::vector<int>{255, 249, 244}));
    EXPECT_EQ(std::vector<int>(shades[0].end() - 2, shades[0].end()), (std::vector<int>{5, 0}));
    EXPECT_EQ(std::vector<int>(shades[1].begin(), shades[1].begin() + 3), (std::vector<int>{255, 251, 248}));
    EXPECT_EQ(std::vector<int>(shades[1].end() - 2, shades[1].end()), (std::vector<int>{3, 0}));
    // The glyph is passed as a string of one letter, so the second character must still be the
    // terminator.
    EXPECT_EQ(glyph_string[1], 0);
}

TEST_F(RainFrame, EachFrameStartsFromBlack)
{
    set_up_rain();
    column_count = 0;
    clear_to_color(back_buffer, makecol(255, 255, 255));
    rain_draw();
    // No pixel inside the bitmap reads as -1, so whatever is not black is counted in area.other.
    const lit_area area = find_colour(back_buffer, -1);
    EXPECT_EQ(area.other, 0);
}

}  // namespace
