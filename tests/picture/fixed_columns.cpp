#include "fixed_columns.h"

#include "rain_columns.h"

namespace {

// One column: where it is, how many glyphs, and the glyphs' place in
// GLYPH_SET given as a start and a step.
struct column_layout {
    int x;
    int y;
    int length;
    int first_glyph;
    int glyph_step;
};

// A screen full of columns at the saver's own pitch, heights spread over the
// whole range a fresh column can start at.
int screen_column_count(void) { return 640 / 9; }

column_layout screen_column(int index)
{
    const int length = MIN_COLUMN_LENGTH + (index * 13) % 31;
    const int span = 9 * length + 480;
    return {index * 9, (index * 197) % span - 9 * length, length, index % 48, 1 + index % 5};
}

// Glyphs cut by every edge and corner, glyph images that overlap, and the
// shortest and longest columns.
const column_layout EDGE_COLUMNS[] = {
    {-2, 100, 12, 0, 1},     // left edge, part of each glyph outside
    {-4, 250, 10, 5, 3},     // left edge, most of each glyph outside
    {635, 60, 15, 10, 7},    // right edge
    {639, 250, 12, 20, 1},   // right edge, one pixel column inside
    {300, -50, 20, 3, 2},    // top edge, the highest glyphs above the frame
    {320, -4, 6, 30, 5},     // top edge, a glyph cut through its middle
    {200, 400, 20, 7, 11},   // bottom edge
    {220, 476, 8, 40, 1},    // bottom edge, one glyph's top rows only
    {-3, -3, 5, 1, 1},       // top-left corner
    {636, -5, 5, 2, 1},      // top-right corner
    {-5, 470, 6, 3, 1},      // bottom-left corner
    {634, 474, 6, 4, 1},     // bottom-right corner
    {100, 100, 2, 47, 1},    // the shortest column: two glyphs, both ends of the ramp
    {110, -200, 80, 0, 1},   // the longest column, running off the bottom
    {104, 300, 30, 9, 2},    // overlaps its neighbours' glyphs: blends over colour
    {108, 305, 30, 19, 3},
    {-2000, 100, 10, 0, 1},  // wholly outside, each side
    {2000, 100, 10, 0, 1},
    {400, -2000, 10, 0, 1},
    {400, 2000, 10, 0, 1},
};

void lay_out(const column_layout *layouts, int count)
{
    column_count = count;
    for (int index = 0; index < count; index++) {
        rain_column &column = columns[index];
        column.x = layouts[index].x;
        column.y = layouts[index].y;
        column.length = layouts[index].length;
        column.speed = MIN_COLUMN_SPEED;
        for (int k = 0; k < column.length; k++)
            column.glyphs[k] = GLYPH_SET[(layouts[index].first_glyph + k * layouts[index].glyph_step) % 48];
    }
}

}  // namespace

void lay_out_screen_columns(void)
{
    column_layout screen_columns[MAX_COLUMNS];
    for (int index = 0; index < screen_column_count(); index++)
        screen_columns[index] = screen_column(index);
    lay_out(screen_columns, screen_column_count());
}

void lay_out_edge_columns(void)
{
    lay_out(EDGE_COLUMNS, static_cast<int>(sizeof EDGE_COLUMNS / sizeof EDGE_COLUMNS[0]));
}
