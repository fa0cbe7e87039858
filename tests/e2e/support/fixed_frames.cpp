/*
 * Renders the reference frames with an outside program and judges screenshots against them.
 * reference_frame runs that program on first use and keeps the parsed 5-6-5 pixels for the life of
 * the process. shows_frames then works out the colour expected at each screenshot pixel, scaling
 * the frame into the given places, and compares it as strictly as the screen's depth allows.
 */
#include "fixed_frames.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

const int FRAME_WIDTH = 640;
const int FRAME_HEIGHT = 480;

// The frame pixel shown under a pixel's centre.
int frame_pixel_under(int place_pixel, int place_size, int frame_size)
{
    // Doubling both sides keeps the half pixel of the centre in whole numbers. With 640 frame
    // pixels over 320, pixel 0 gives 1 * 640 / 640 = 1 and pixel 319 gives 639, so the result
    // stays inside the frame.
    return static_cast<int>((2LL * place_pixel + 1) * frame_size / (2LL * place_size));
}

// A 5-6-5 pixel in 8 bits a component, each widened by repeating its top bits.
rgb widened(std::uint16_t pixel)
{
    // Full scale stays full: red 31 becomes 248 | 7 = 255, and red 16 becomes 128 | 4 = 132.
    const int red = pixel >> 11, green = pixel >> 5 & 0x3F, blue = pixel & 0x1F;
    return {red << 3 | red >> 2, green << 2 | green >> 4, blue << 3 | blue >> 2};
}

// On a colour-mapped screen of 8 bits (red and green in 8 levels, blue in 4):
// green at the nearest level, red and blue at or below theirs, so that they
// never trade places; black stays black.
bool mapped_like(rgb got, rgb want)
{
    if (want.red == 0 && want.green == 0 && want.blue == 0)
        return got.red == 0 && got.green == 0 && got.blue == 0;
    // Eight levels over 0..255 lie about 36 apart, four lie 85 apart; half of 36 is rounded up to
    // 19.
    const int half_level = 19;  // of 8 levels
    const int level = 85;       // of 4 levels
    return got.green >= want.green - half_level && got.green <= want.green + half_level &&
           got.red >= want.red - level - half_level && got.red <= want.red + half_level &&
           got.blue >= want.blue - level && got.blue <= want.blue;
}

}  // namespace

std::string fixed_rain_path(void)
{
    return SORVANE_FIXED_RAIN;
}

const std::vector<std::uint16_t> &reference_frame(const std::string &table)
{
    // Returned references stay valid, since a map does not move its elements when others are
    // added.
    static std::map<std::string, std::vector<std::uint16_t>> frames;
    if (frames.empty()) {
        char directory[] = "/tmp/sorvane-e2e-frames-XXXXXX";
        if (mkdtemp(directory) == nullptr)
            return frames[table];
        const std::string dir = directory;
        run_command(shell_quoted(SORVANE_RENDER_FRAMES) + " " + shell_quoted(SORVANE_RAIN_FONT_FILE) + " " +
                    shell_quoted(dir));
        for (const char *name : {"screen", "edges"}) {
            const std::string bytes = file_bytes(dir + "/" + name + ".frame");
            // Without a newline, npos + 1 wraps to 0, so an unreadable file simply yields no
            // pixels.
            const std::size_t header = bytes.find('\n') + 1;
            std::vector<std::uint16_t> &pixels = frames[name];
            // Pixels are stored low byte first; the unsigned casts keep bytes above 127 from
            // sign-extending into the other half.
            for (std::size_t at = header; at + 1 < bytes.size(); at += 2)
                pixels.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                            static_cast<unsigned char>(bytes[at + 1]) << 8));
        }
        run_command("rm -rf " + shell_quoted(dir));
    }
    return frames[table];
}

::testing::AssertionResult shows_frames(const rgb_image &image, const std::vector<std::uint16_t> &frame,
                                        const std::vector<screen_rect> &places, int depth)
{
    // Also guards the indexing below, as a failed rendering leaves the frame empty.
    if (frame.size() != static_cast<std::size_t>(FRAME_WIDTH * FRAME_HEIGHT))
        return ::testing::AssertionFailure() << "no reference frame";
    int wrong = 0;
    std::string first;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            rgb want = {0, 0, 0};
            // Where places overlap, the last one in the list decides.
            for (const screen_rect &where : places) {
                const int px = x - where.left, py = y - where.top;
                if (px >= 0 && py >= 0 && px < where.width && py < where.height)
                    want = widened(frame[static_cast<std::size_t>(
                        frame_pixel_under(py, where.height, FRAME_HEIGHT) * FRAME_WIDTH +
                        frame_pixel_under(px, where.width, FRAME_WIDTH))]);
            }
            rgb got = pixel_at(image, x, y);
            if (depth == 8 && mapped_like(got, want))
                continue;
            // Dropping the low bits undoes the widening: 132 >> 3 is 16 again.
            if (depth == 16) {
                got = {got.red >> 3, got.green >> 2, got.blue >> 3};
                want = {want.red >> 3, want.green >> 2, want.blue >> 3};
            }
            if (got.red != want.red || got.green != want.green || got.blue != want.blue) {
                if (wrong++ == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text, "first at %d,%d: %d,%d,%d instead of %d,%d,%d", x, y, got.red,
                                  got.green, got.blue, want.red, want.green, want.blue);
                    first = text;
                }
            }
        }
    if (wrong > 0)
        return ::testing::AssertionFailure() << wrong << " pixels differ, " << first;
    return ::testing::AssertionSuccess();
}
