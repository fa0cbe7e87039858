// The falling columns of the rain: a fixed table of columns, each a run of
// glyphs with its own length, place, height on the screen and speed.
#ifndef SORVANE_RAIN_COLUMNS_H
#define SORVANE_RAIN_COLUMNS_H

#include <cstdint>

#define MAX_COLUMNS 600
#define MAX_COLUMN_LENGTH 80
#define MIN_COLUMN_LENGTH 50
#define MIN_COLUMN_SPEED 10
#define MAX_COLUMN_SPEED 24
// Starting positions and the test for leaving the screen use the height of
// the full-screen mode, whatever the size of the bitmap drawn into.
#define RAIN_SCREEN_HEIGHT 480

struct rain_column {
    char glyphs[MAX_COLUMN_LENGTH];  // glyphs[0] is the lowest, brightest glyph
    std::int32_t length;             // glyphs in use
    std::int32_t x;                  // left edge of every glyph
    std::int32_t y;                  // top of the highest glyph, glyphs[length - 1]
    std::int32_t speed;              // pixels per step
};

extern const char GLYPH_SET[];
extern rain_column columns[MAX_COLUMNS];
extern std::int32_t column_count;
extern std::int32_t glyph_set_length;

// Gives column `index` a fresh random length, height, speed and text.
void reset_column(std::int32_t index);

// The flicker rule: returns the glyph to store in place of `glyph`.
char mutate_glyph(char glyph);

// Advances every column in use by one frame.
void rain_step(void);

#endif
