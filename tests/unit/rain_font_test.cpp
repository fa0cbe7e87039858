// The rain with the real text layer and a real font: which font files set up
// the rain, and what a drawn column looks like.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "rain_fixture.h"

namespace {

class RainWithFont : public RainFixture {
protected:
    void place_font_file(const std::string &contents)
    {
        std::ofstream(windir + "/mrs2.ttf", std::ios::binary) << contents;
    }

    void place_real_font(void)
    {
        std::ifstream font(SORVANE_TEST_FONT, std::ios::binary);
        place_font_file(std::string(std::istreambuf_iterator<char>(font), {}));
    }
};

TEST_F(RainWithFont, AFileThatIsNotAFontShowsFontNotFound)
{
    place_font_file("This is not a TrueType font, only a file with the right name.\n");
    set_up_rain();
    EXPECT_EQ(text_state, TEXT_FONT_MISSING);
    EXPECT_EQ(rain_font, nullptr);
    EXPECT_EQ(column_count, 0);
}

TEST_F(RainWithFont, AnEmptyDirectoryShowsFontNotFound)
{
    set_up_rain();
    EXPECT_EQ(text_state, TEXT_FONT_MISSING);
}

TEST_F(RainWithFont, ARealFontSetsUpTheRainAtHeightEight)
{
    place_real_font();
    set_up_rain();
    ASSERT_EQ(text_state, TEXT_READY);
    ASSERT_NE(rain_font, nullptr);
    EXPECT_EQ(alfont_get_font_height(rain_font), 8);
    EXPECT_EQ(column_count, 71);
}

// Brightest green in the rows [top, top + 9) of the columns [left, left + 9).
int brightest_green(int left, int top)
{
    int brightest = 0;
    for (int y = std::max(top, 0); y < std::min(top + 9, back_buffer->h); y++)
        for (int x = left; x < left + 9; x++)
            brightest = std::max(brightest, getg(getpixel(back_buffer, x, y)));
    return brightest;
}

TEST_F(RainWithFont, AColumnFadesFromBlackAtItsTopToTheBrightestShadeAtItsFoot)
{
    place_real_font();
    set_up_rain();
    ASSERT_EQ(text_state, TEXT_READY);
    column_count = 1;
    rain_column &column = columns[0];
    column.length = 50;
    column.y = 10;
    std::fill(column.glyphs, column.glyphs + 50, 'H');

    rain_draw();
    // Cell by cell from the top down, each glyph is at least as bright as the one above.
    int previous = -1;
    for (int k = 49; k >= 0; k--) {
        const int green = brightest_green(0, column.y + (49 - k) * 9);
        EXPECT_GE(green, previous) << "glyph " << k;
        previous = green;
    }
    EXPECT_EQ(brightest_green(0, column.y), 0) << "the highest glyph is drawn in black";
    EXPECT_GT(brightest_green(0, column.y + 49 * 9), 120) << "the foot is not bright";

    // Nothing is drawn outside the column's own cells.
    for (int y = 0; y < 480; y++)
        for (int x = 9; x < 640; x++)
            ASSERT_EQ(getpixel(back_buffer, x, y), 0) << x << "," << y;
}

TEST_F(RainWithFont, ColumnsPartlyOffTheBitmapAreCutAtItsEdges)
{
    place_real_font();
    set_up_rain();
    ASSERT_EQ(text_state, TEXT_READY);
    column_count = 71;
    for (int index = 0; index < column_count; index++) {
        columns[index].length = 80;
        columns[index].y = (index % 2 == 0) ? -700 : 470;
        std::fill(columns[index].glyphs, columns[index].glyphs + 80, 'W');
    }
    rain_draw();  // under AddressSanitizer a stray write outside the bitmap fails here
    EXPECT_GT(brightest_green(0, 0), 0) << "the foot of a column above the top edge should show";
    EXPECT_EQ(brightest_green(9, 0), 0) << "a column starting at the bottom edge shows only its black top";
}

}  // namespace
