// Draws fixed rain frames and writes their pixels to files, the same way on
// every system the saver is built for, so that their bytes can be compared.
//
// Usage: render_frames <font file> <output directory>
//
// Each frame is a 640 by 480, 16-bit back_buffer drawn by the rain's own
// rain_draw through the text layer, with the columns laid out from the
// tables of fixed_columns.h instead of from rand() (whose sequence differs
// between C libraries).
// The pixels use the 5-6-5 layout of a 16-bit screen on both systems. Each
// file is a one-line header, "SORVANE565 <width> <height>", then the rows,
// top first, as little-endian 16-bit words. Exit codes: 0 when every file
// was written, 1 on bad arguments, 2 when a frame could not be made or saved.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixed_columns.h"
#include "rain_columns.h"
#include "rain_frame.h"

namespace {

const int FRAME_WIDTH = 640;
const int FRAME_HEIGHT = 480;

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
    lay_out_screen_columns();
    rain_draw();
    bool saved = save_frame(directory, "screen");
    lay_out_edge_columns();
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
