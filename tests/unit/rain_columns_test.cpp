// The column model: which random numbers a reset, a flicker and a step draw,
// in which order, and the bounds every column keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "rain_columns.h"
#include "rain_frame.h"

namespace {

// Records a run of rand() numbers, rewinds the generator to the same seed, runs reset_column,
// mutate_glyph or rain_step, and works out from the recorded numbers what the columns must hold.
// draws_taken then finds where the generator stands, which shows that no number more or less was
// used. The tests share the global column table, which the fixture clears and sets to 71 columns
// without running the set-up. Two tests at the end check only bounds and heights, over many seeds
// or many steps.
const unsigned SEED = 12345;

// The numbers rand() gives after srand(SEED), in order.
std::vector<int> upcoming_draws(int count)
{
    std::srand(SEED);
    std::vector<int> draws;
    for (int i = 0; i < count; i++)
        draws.push_back(std::rand());
    // Rewinds the generator, so that the code under test draws the very numbers just recorded.
    std::srand(SEED);
    return draws;
}

// How many draws were taken since srand(SEED), found by matching the next one.
int draws_taken(const std::vector<int> &draws)
{
    // This takes up to three numbers itself, so ask only once, after the code under test has run.
    // If i numbers were used, the next one is draws[i]; confirming it needs draws[i + 1] and
    // draws[i + 2], so the list must hold at least three more than the count expected.
    const int next = std::rand();
    for (std::size_t i = 0; i < draws.size(); i++)
        if (draws[i] == next) {
            // Skip accidental matches: the two after must match too.
            if (i + 2 < draws.size() && std::rand() == draws[i + 1] && std::rand() == draws[i + 2])
                return static_cast<int>(i);
            return -1;
        }
    return -1;
}

bool in_glyph_set(char glyph)
{
    // strchr also finds the terminating zero, so a zero glyph has to be ruled out first.
    return glyph != 0 && std::strchr(GLYPH_SET, glyph) != nullptr;
}

class RainColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        glyph_set_length = static_cast<std::int32_t>(std::strlen(GLYPH_SET));
        column_count = 71;
        std::memset(columns, 0, sizeof columns);
    }
    void TearDown() override { column_count = 0; }
};

TEST_F(RainColumns, GlyphSetIsTheFortyEightLetters)
{
    EXPECT_STREQ(GLYPH_SET, "abcdefghijklmnopqrstuvABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The 22 small letters a to v and 26 capitals make 48, the divisor with which the tests below
    // turn a draw into a glyph.
    EXPECT_EQ(std::strlen(GLYPH_SET), 48u);
}

TEST_F(RainColumns, ResetDrawsLengthHeightSpeedThenGlyphsFromTheBottomUp)
{
    // '#' is not in the glyph set, so an entry the reset leaves alone can be told from one it
    // writes.
    std::memset(columns[5].glyphs, '#', sizeof columns[5].glyphs);
    const std::vector<int> draws = upcoming_draws(200);
    reset_column(5);

    const rain_column &column = columns[5];
    const int length = draws[0] % 31 + 50;
    ASSERT_EQ(column.length, length);
    EXPECT_EQ(column.x, 45);
    // For a length of 50 the divisor is 930, so the height runs from -450, wholly above the
    // screen, to 479, its last row.
    EXPECT_EQ(column.y, draws[1] % (9 * length + 480) - 9 * length);
    EXPECT_EQ(column.speed, draws[2] % 15 + 10);
    for (int k = 0; k < length - 1; k++)
        ASSERT_EQ(column.glyphs[k], GLYPH_SET[draws[3 + k] % 48]) << "glyph " << k;
    EXPECT_EQ(column.glyphs[length - 1], ' ');
    for (int k = length; k < MAX_COLUMN_LENGTH; k++)
        ASSERT_EQ(column.glyphs[k], '#') << "entry " << k << " beyond the length was touched";
    // Three draws for length, height and speed, then one for each glyph but the blank last one: 52
    // draws for a length of 50.
    EXPECT_EQ(draws_taken(draws), length + 2);
}

TEST_F(RainColumns, MutateKeepsOnSixOfEightAndOtherwiseDrawsAGlyph)
{
    const std::vector<int> draws = upcoming_draws(4000);
    // Index of the next unused draw. A call takes one or two, so 1000 calls need at most 2000 of
    // the 4000 recorded.
    std::size_t at = 0;
    for (int trial = 0; trial < 1000; trial++) {
        const char result = mutate_glyph('$');
        if (draws[at] % 8 < 6) {
            ASSERT_EQ(result, '$');
            at += 1;
        } else {
            ASSERT_EQ(result, GLYPH_SET[draws[at + 1] % 48]);
            at += 2;
        }
    }
    EXPECT_EQ(draws_taken(draws), static_cast<int>(at));
}

TEST_F(RainColumns, StepWithNoColumnsChangesNothingAndDrawsNothing)
{
    column_count = 0;
    columns[0].y = 7;
    const std::vector<int> draws = upcoming_draws(10);
    rain_step();
    EXPECT_EQ(columns[0].y, 7);
    EXPECT_EQ(draws_taken(draws), 0);
}

TEST_F(RainColumns, StepFlickersFromTheTopDownThenFalls)
{
    column_count = 1;
    rain_column &column = columns[0];
    column.length = 50;
    column.y = -200;
    column.speed = 13;
    for (int k = 0; k < 50; k++)
        column.glyphs[k] = GLYPH_SET[k % 48];
    // A copy, since the step overwrites the glyphs that the expected ones are worked out from.
    const rain_column before = column;

    const std::vector<int> draws = upcoming_draws(200);
    rain_step();

    std::size_t at = 0;
    for (int k = 49; k >= 0; k--) {
        char expected = before.glyphs[k];
        if (draws[at++] % 8 >= 6)
            expected = GLYPH_SET[draws[at++] % 48];
        ASSERT_EQ(column.glyphs[k], expected) << "glyph " << k;
    }
    EXPECT_EQ(column.y, -187);
    EXPECT_EQ(column.length, 50);
    EXPECT_EQ(draws_taken(draws), static_cast<int>(at));
}

struct fall_case {
    int y_before;
    int speed;
    bool reset;
};

void PrintTo(const fall_case &c, std::ostream *out)
{
    *out << "y " << c.y_before << " speed " << c.speed;
}

class RainColumnFall : public RainColumns, public ::testing::WithParamInterface<fall_case> {
};

TEST_P(RainColumnFall, ReEntersAboveTheTopOnceItsTopReachesRow480)
{
    const fall_case c = GetParam();
    column_count = 1;
    columns[0].length = 60;
    columns[0].y = c.y_before;
    columns[0].speed = c.speed;
    std::memset(columns[0].glyphs, 'a', sizeof columns[0].glyphs);
    // Enough for the longest run: 120 draws if all 60 glyphs change, 82 for a reset to length 80,
    // and three for draws_taken.
    const std::vector<int> draws = upcoming_draws(400);
    rain_step();

    // The old glyphs flicker first, from the top down: one draw for a glyph
    // kept, two for one replaced.
    std::size_t at = 0;
    for (int k = 59; k >= 0; k--)
        at += draws[at] % 8 >= 6 ? 2 : 1;
    if (!c.reset) {
        EXPECT_EQ(columns[0].y, c.y_before + c.speed);
        EXPECT_EQ(columns[0].length, 60);
        EXPECT_EQ(draws_taken(draws), static_cast<int>(at));
        return;
    }
    // Then the reset draws, and its glyphs stay as it drew them.
    const int length = draws[at] % 31 + 50;
    ASSERT_EQ(columns[0].length, length);
    // draws[at + 1] is the reset's height draw: it is used up, but the step then puts the column
    // at -9 * length instead.
    EXPECT_EQ(columns[0].speed, draws[at + 2] % 15 + 10);
    EXPECT_EQ(columns[0].y, -9 * length);
    for (int k = 0; k < length - 1; k++)
        ASSERT_EQ(columns[0].glyphs[k], GLYPH_SET[draws[at + 3 + static_cast<std::size_t>(k)] % 48])
            << "glyph " << k;
    EXPECT_EQ(columns[0].glyphs[length - 1], ' ');
    EXPECT_EQ(draws_taken(draws), static_cast<int>(at) + length + 2);
}

INSTANTIATE_TEST_SUITE_P(Boundary, RainColumnFall,
                         ::testing::Values(fall_case{469, 10, false},  // lands exactly on 479
                                           fall_case{470, 10, true},   // reaches 480
                                           fall_case{455, 24, false}, fall_case{456, 24, true},
                                           fall_case{-720, 10, false}));

TEST_F(RainColumns, ReEntryHeightFollowsTheNewLength)
{
    // A reset column lies wholly above the screen, its lowest glyph's top one
    // pitch above row 0: -450 for a length of 50, -720 for 80.
    column_count = 1;
    bool seen_short = false, seen_long = false;
    for (unsigned seed = 1; seed < 20000 && !(seen_short && seen_long); seed++) {
        columns[0].length = 50;
        // 479 + 10 is past row 479, so each seed leads to a reset; the loop ends once both extreme
        // lengths have turned up.
        columns[0].y = 479;
        columns[0].speed = 10;
        std::srand(seed);
        rain_step();
        ASSERT_EQ(columns[0].y, -9 * columns[0].length);
        seen_short = seen_short || columns[0].length == 50;
        seen_long = seen_long || columns[0].length == 80;
    }
    EXPECT_TRUE(seen_short);
    EXPECT_TRUE(seen_long);
}

TEST_F(RainColumns, EveryColumnKeepsItsBoundsOverManySteps)
{
    std::srand(SEED);
    for (int index = 0; index < column_count; index++)
        reset_column(index);
    EXPECT_EQ(columns[70].x, 630);

    for (int step = 0; step < 3000; step++) {
        for (int index = 0; index < column_count; index++) {
            const rain_column &column = columns[index];
            ASSERT_GE(column.length, 50);
            ASSERT_LE(column.length, 80);
            ASSERT_GE(column.speed, 10);
            ASSERT_LE(column.speed, 24);
            ASSERT_EQ(column.x, index * 9);
            ASSERT_LE(column.y, 479);
            ASSERT_GE(column.y, -9 * column.length);
            // A blank is allowed because a reset leaves one at the top, where it stays until a
            // flicker replaces it.
            for (int k = 0; k < column.length; k++)
                ASSERT_TRUE(in_glyph_set(column.glyphs[k]) || column.glyphs[k] == ' ')
                    << "column " << index << " glyph " << k;
        }
        rain_step();
    }
}

}  // namespace
