/*
 * Holds the falling columns and moves them one frame at a time. column_count and glyph_set_length
 * must be set before any column is reset or stepped, since glyphs are picked modulo that length.
 * Each step flickers the glyphs, moves the column down and restarts it once its top has left the
 * screen.
 */
#include "rain_columns.h"

#include <cstdlib>

#include "rain_frame.h"

const char GLYPH_SET[] = "abcdefghijklmnopqrstuvABCDEFGHIJKLMNOPQRSTUVWXYZ";
rain_column columns[MAX_COLUMNS];
std::int32_t column_count = 0;
std::int32_t glyph_set_length = 0;

static char random_glyph(void)
{
    return GLYPH_SET[std::rand() % glyph_set_length];
}

void reset_column(std::int32_t index)
{
    rain_column &column = columns[index];
    const std::int32_t pitch = font_height + 1;

    // Gives 50 to 80 glyphs, so the longest column just fills its array.
    column.length = std::rand() % 31 + MIN_COLUMN_LENGTH;
    column.x = index * pitch;
    // With font height 8 and length 50 the pitch is 9 and y runs from -450, wholly above the
    // screen, to 479, the last row.
    column.y = std::rand() % (pitch * column.length + RAIN_SCREEN_HEIGHT) - pitch * column.length;
    column.speed = std::rand() % 15 + MIN_COLUMN_SPEED;
    for (std::int32_t k = 0; k < column.length - 1; k++)
        column.glyphs[k] = random_glyph();
    // A fresh column's highest glyph is blank; flicker fills it in later.
    column.glyphs[column.length - 1] = ' ';
}

char mutate_glyph(char glyph)
{
    // Six of eight rolls keep the glyph; the other two draw a new one, which may be the same.
    if (std::rand() % 8 < 6)
        return glyph;
    return random_glyph();
}

void rain_step(void)
{
    const std::int32_t pitch = font_height + 1;

    for (std::int32_t index = 0; index < column_count; index++) {
        rain_column &column = columns[index];
        for (std::int32_t k = column.length - 1; k >= 0; k--)
            column.glyphs[k] = mutate_glyph(column.glyphs[k]);
        column.y += column.speed;
        if (column.y > RAIN_SCREEN_HEIGHT - 1) {
            reset_column(index);
            // Re-enter wholly above the top edge, lowest glyph one pitch above row 0.
            column.y = -pitch * column.length;
        }
    }
}
