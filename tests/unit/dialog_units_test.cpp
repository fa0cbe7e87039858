// Dialog units to pixels, and the average character width they rest on.
#include <gtest/gtest.h>

#include "dialog_units.h"

namespace {

TEST(DialogUnits, AverageWidthIsTheAlphabetOverFiftyTwoRounded)
{
    EXPECT_EQ(average_char_width(0), 0);
    EXPECT_EQ(average_char_width(337), 6);  // 6.48
    EXPECT_EQ(average_char_width(338), 7);  // 6.5: halves go up
    EXPECT_EQ(average_char_width(364), 7);
    EXPECT_EQ(average_char_width(389), 7);  // 7.48
}

struct conversion {
    int units;
    int base;    // the average character width, or the height
    int pixels;
};

TEST(DialogUnits, HorizontalUnitsAreQuartersOfTheAverageWidth)
{
    const conversion cases[] = {
        {0, 7, 0},     {4, 7, 7},   {160, 7, 280}, {6, 7, 11},  // 10.5
        {5, 7, 9},     // 8.75
        {1, 6, 2},     // 1.5
        {-6, 7, -11},  // halves away from zero on both sides
        {-5, 7, -9},   {32767, 1000, 8191750},
    };
    for (const conversion &c : cases)
        EXPECT_EQ(dialog_x_to_pixels(c.units, dialog_base_units{c.base, 13}), c.pixels)
            << c.units << " units at width " << c.base;
}

TEST(DialogUnits, VerticalUnitsAreEighthsOfTheHeight)
{
    const conversion cases[] = {
        {8, 13, 13},  {64, 13, 104}, {18, 13, 29},  // 29.25
        {14, 13, 23},                               // 22.75
        {4, 13, 7},                                 // 6.5
        {-4, 13, -7}, {-32768, 1000, -4096000},
    };
    for (const conversion &c : cases)
        EXPECT_EQ(dialog_y_to_pixels(c.units, dialog_base_units{7, c.base}), c.pixels)
            << c.units << " units at height " << c.base;
}

}  // namespace
