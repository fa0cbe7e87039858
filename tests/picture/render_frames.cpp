// Draws fixed rain frames and writes their pixels to files, the same way on
// every system the saver is built for, so that their bytes can be compared.
//
// Usage: render_frames <font file> <output directory>
//
// Each frame is a 640 by 480, 16-bit back_buffer drawn by the rain's own
// rain_draw through the text layer, with the columns laid out from a table
// below instead of from rand() (whose sequence differs between C libraries).
// The pixels use the 5-6-5 layout of a 16-bit screen on both systems. Each
// file is a one-line header, "SORVANE565 <width> <height>", then the rows,
// top first, as little-endian 16-bit words. Exit codes: 0 when every file
// was written, 1 on bad arguments, 2 when a frame could not be made or saved.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rain_columns.h"
#include "rain_frame.h"

namespace {

const int FRAME_WIDTH = 640;
const int FRAME_HEIGHT = 480;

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
int screen_column_count(void) { return FRAME_WIDTH / 9; }

column_layout screen_column(int index)
{
    const int length = MIN_COLUMN_LENGTH + (index * 13) % 31;
    const int span = 9 * length + FRAME_HEIGHT;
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

bool save_frame(const char *directory, const char *name)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s.frame", directory, name);
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "render_frames: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    bool written = std::fprintf(file, "SORVANE565 %d %d\n", back_buffer->w, back_buffer->h) > 0;
    for (int row = 0; row < back_buffer->h && written; row++) {
        unsigned char bytes[FRAME_WIDTH * 2];
        const auto *pixels = reinterpret_cast<const unsigned short *>(back_buffer->line[row]);
        for (int x = 0; x < back_buffer->w; x++) {
            bytes[2 * x] = static_cast<unsigned char>(pixels[x] & 0xFF);
            bytes[2 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
        }
        written = std::fwrite(bytes, 2, static_cast<std::size_t>(back_buffer->w), file) ==
                  static_cast<std::size_t>(back_buffer->w);
    }
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "render_frames: cannot write %s\n", path);
        return false;
    }
    return true;
}

bool set_font_file(const char *path)
{
    if (std::strlen(path) >= FONT_FILE_SIZE) {
        std::fprintf(stderr, "render_frames: font path longer than %d characters\n", FONT_FILE_SIZE - 1);
        return false;
    }
    std::strcpy(font_file, path);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_frames <font file> <output directory>\n");
        return 1;
    }
    const char *directory = argv[2];
    if (!set_font_file(argv[1]))
        return 1;

    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    set_color_depth(16);
    // The layout a 16-bit screen gives makecol: red high, blue low.
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    back_buffer = create_bitmap(FRAME_WIDTH, FRAME_HEIGHT);
    if (back_buffer == nullptr) {
        std::fprintf(stderr, "render_frames: no memory for the frame\n");
        return 2;
    }

    rain_setup();
    if (text_state != TEXT_READY) {
        std::fprintf(stderr, "render_frames: cannot load the font %s\n", argv[1]);
        return 2;
    }
    column_layout screen_columns[MAX_COLUMNS];
    for (int index = 0; index < screen_column_count(); index++)
        screen_columns[index] = screen_column(index);
    lay_out(screen_columns, screen_column_count());
    rain_draw();
    bool saved = save_frame(directory, "screen");
    lay_out(EDGE_COLUMNS, static_cast<int>(sizeof EDGE_COLUMNS / sizeof EDGE_COLUMNS[0]));
    rain_draw();
    saved = save_frame(directory, "edges") && saved;
    rain_shutdown();

    // The notice Allegro's own font draws in place of the rain.
    std::strcpy(font_file, "no such font.ttf");
    rain_setup();
    rain_draw();
    saved = save_frame(directory, "font-missing") && saved;
    rain_shutdown();

    destroy_bitmap(back_buffer);
    back_buffer = nullptr;
    return saved ? 0 : 2;
}
