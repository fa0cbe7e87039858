// The embedded run's pure parts: reading how a screen-saver host started us,
// fitting the picture into a window, scaling it, and the window's colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "embedded_arguments.h"
#include "frame_scaler.h"
#include "picture_fit.h"
#include "pixel_formats.h"

namespace {

struct start_case {
    std::vector<const char *> args;  // after the program's name
    const char *xscreensaver_window;
    bool wanted;
    bool root;
    unsigned long window;
    bool problem;
};

std::ostream &operator<<(std::ostream &out, const start_case &c)
{
    out << "sorvane";
    for (const char *arg : c.args)
        out << " '" << arg << "'";
    return out << " with XSCREENSAVER_WINDOW=" << (c.xscreensaver_window ? c.xscreensaver_window : "(unset)");
}

class EmbeddedStart : public ::testing::TestWithParam<start_case> {};

TEST_P(EmbeddedStart, ChoosesTheRunAndItsWindow)
{
    const start_case c = GetParam();
    std::vector<const char *> argv = {"sorvane"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const embedded_request request =
        read_embedded_request(static_cast<int>(argv.size()), argv.data(), c.xscreensaver_window);
    EXPECT_EQ(request.wanted, c.wanted);
    if (!c.wanted)
        return;
    EXPECT_EQ(request.problem[0] != 0, c.problem) << request.problem;
    if (c.problem)
        return;
    EXPECT_EQ(request.root, c.root);
    if (!c.root) {
        EXPECT_EQ(request.window, c.window);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EmbeddedStart, ::testing::Values(
    // The hosts' own spellings.
    start_case{{"-root"}, "0x1a00007", true, false, 0x1a00007, false},
    start_case{{"-root"}, "27262983", true, false, 27262983, false},
    start_case{{"-root"}, nullptr, true, true, 0, false},
    start_case{{"--root"}, nullptr, true, true, 0, false},
    start_case{{}, "0x1A00007", true, false, 0x1a00007, false},
    start_case{{"-window-id", "0x400001"}, nullptr, true, false, 0x400001, false},
    start_case{{"--window-id", "4194305"}, nullptr, true, false, 4194305, false},
    start_case{{"--window-id=0X400001"}, nullptr, true, false, 0x400001, false},
    // The id on the command line wins over the environment's and -root.
    start_case{{"-root", "-window-id", "77"}, "0x1a00007", true, false, 77, false},
    // Whatever follows the host's first option is the host's too.
    start_case{{"-root", "/x"}, nullptr, true, true, 0, false},
    start_case{{"--root", "-window-id", "0x3ff"}, nullptr, true, false, 0x3ff, false},
    start_case{{"-window-id", "0x400001", "-root"}, "99", true, false, 0x400001, false},
    start_case{{"--window-id=5", "--window-id", "6"}, nullptr, true, false, 6, false},
    // The full-screen letter alone, or nothing, or -root, in a host's window.
    start_case{{"/s"}, "0x1a00007", true, false, 0x1a00007, false},
    start_case{{"-S"}, "99", true, false, 99, false},
    start_case{{"s"}, "99", true, false, 99, false},
    start_case{{"--root"}, "99", true, false, 99, false},
    start_case{{""}, "99", true, false, 99, false},
    // Every other command line is WinMain's, host or not: the hosts' words
    // count only where hosts put them.
    start_case{{"/x", "-window-id", "0x3ff"}, nullptr, false, false, 0, false},
    start_case{{"/s", "-root"}, nullptr, false, false, 0, false},
    start_case{{"/p", "1234", "--window-id=5"}, "99", false, false, 0, false},
    start_case{{"s", "-root"}, "99", false, false, 0, false},
    start_case{{"/s", "99"}, "0x1a00007", false, false, 0, false},
    start_case{{"/saver"}, "99", false, false, 0, false},
    start_case{{"/s:5"}, "99", false, false, 0, false},
    start_case{{"/root"}, "99", false, false, 0, false},
    start_case{{"/s"}, nullptr, false, false, 0, false},
    start_case{{}, nullptr, false, false, 0, false},
    start_case{{"/p", "1234"}, "0x1a00007", false, false, 0, false},
    start_case{{"/c"}, "0x1a00007", false, false, 0, false},
    start_case{{"/a", "5678"}, "0x1a00007", false, false, 0, false},
    start_case{{"/x"}, "0x1a00007", false, false, 0, false},
    start_case{{"//s"}, "0x1a00007", false, false, 0, false},
    start_case{{"-window"}, nullptr, false, false, 0, false},
    // Ids that name no window.
    start_case{{"-window-id"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", "0x"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", "12ab"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", "-5"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", " 5"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", "0"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", "0x20000000"}, nullptr, true, false, 0, true},
    start_case{{"-window-id", "99999999999999999999999"}, nullptr, true, false, 0, true},
    start_case{{"/s"}, "window", true, false, 0, true},
    // Set but empty names no window, as any variable left empty.
    start_case{{"-root"}, "", true, true, 0, false},
    start_case{{}, "", false, false, 0, false},
    start_case{{"/s"}, "", false, false, 0, false}));

struct fit_case {
    int window_width;
    int window_height;
    int left;
    int top;
    int width;
    int height;
};

std::ostream &operator<<(std::ostream &out, const fit_case &c)
{
    return out << c.window_width << "x" << c.window_height;
}

class PictureFit : public ::testing::TestWithParam<fit_case> {};

// The largest whole scale, centred; where that gives less than half the area
// of the largest picture that fits, that picture; scaled down to fit a
// smaller window. The aspect always kept.
TEST_P(PictureFit, LargestWholeScaleCentredOrTheLargestFitWithItsAspect)
{
    const fit_case c = GetParam();
    const picture_place place = fit_picture(c.window_width, c.window_height);
    EXPECT_EQ(place.left, c.left);
    EXPECT_EQ(place.top, c.top);
    EXPECT_EQ(place.width, c.width);
    EXPECT_EQ(place.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureFit, ::testing::Values(
    fit_case{640, 480, 0, 0, 640, 480},
    fit_case{800, 600, 80, 60, 640, 480},
    fit_case{1279, 959, 0, 0, 1278, 959},
    fit_case{1280, 960, 0, 0, 1280, 960},
    fit_case{1280, 1024, 0, 32, 1280, 960},
    fit_case{1920, 1080, 320, 60, 1280, 960},
    fit_case{1920, 1440, 0, 0, 1920, 1440},
    fit_case{2560, 1440, 320, 0, 1920, 1440},
    fit_case{3840, 2160, 640, 120, 2560, 1920},
    fit_case{3840, 1080, 1280, 60, 1280, 960},
    fit_case{640, 2000, 0, 760, 640, 480},
    // Portrait and laptop monitors: 1x would leave three quarters black.
    fit_case{1024, 1280, 0, 256, 1024, 768},
    fit_case{1366, 768, 171, 0, 1024, 768},
    fit_case{1024, 768, 0, 0, 1024, 768},
    // Either side of half the area: 640 by 480 against 905 by 678 and 906 by 679.
    fit_case{905, 2000, 132, 760, 640, 480},
    fit_case{906, 2000, 0, 660, 906, 679},
    fit_case{320, 200, 27, 0, 266, 200},
    fit_case{100, 80, 0, 2, 100, 75},
    fit_case{639, 480, 0, 0, 639, 479},
    fit_case{2000, 479, 681, 0, 638, 479},
    fit_case{1, 1, 0, 0, 1, 1}));

// A frame whose every pixel tells where it is: (x + 3 y) mod 65536.
std::vector<std::uint16_t> numbered_frame(void)
{
    std::vector<std::uint16_t> frame(PICTURE_WIDTH * PICTURE_HEIGHT);
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++)
            frame[static_cast<std::size_t>(y * PICTURE_WIDTH + x)] = static_cast<std::uint16_t>(x + 3 * y);
    return frame;
}

struct scaled {
    picture_place place;
    picture_place shown;
    std::vector<std::uint32_t> pixels;  // the shown part's, one entry a pixel, whatever the size written
};

// Scales the numbered frame into a window of that size, of which `visible`
// can be seen (all of it when not given), with `bytes` a pixel and a colour
// table that makes every frame pixel v into v * 7 + 1 (cut to the pixel's
// size), then reads the pixels back.
scaled scale_numbered(int window_width, int window_height, int bytes, picture_place visible = {0, 0, -1, -1})
{
    if (visible.width < 0)
        visible = {0, 0, window_width, window_height};
    static const std::vector<std::uint16_t> frame = numbered_frame();
    std::vector<const std::uint16_t *> rows;
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        rows.push_back(&frame[static_cast<std::size_t>(y * PICTURE_WIDTH)]);
    std::vector<std::uint32_t> colours(FRAME_COLOUR_COUNT);
    for (std::size_t v = 0; v < colours.size(); v++)
        colours[v] = static_cast<std::uint32_t>(v * 7 + 1);

    frame_scaler scaler;
    prepare_scaler(&scaler, window_width, window_height, visible);
    const int stride = scaler.shown.width * bytes + 5;  // rows padded, as an XImage's may be
    std::vector<unsigned char> buffer(static_cast<std::size_t>(stride * scaler.shown.height), 0xEE);
    scale_frame(scaler, rows.data(), colours.data(), buffer.data(), stride, bytes);

    scaled result{scaler.place, scaler.shown, {}};
    for (int y = 0; y < scaler.shown.height; y++)
        for (int x = 0; x < scaler.shown.width; x++) {
            std::uint32_t value = 0;
            const unsigned char *at = &buffer[static_cast<std::size_t>(y * stride + x * bytes)];
            if (bytes == 3)
                value = static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16);
            else
                std::memcpy(&value, at, static_cast<std::size_t>(bytes));  // low bytes first, as on this machine
            result.pixels.push_back(value);
        }
    return result;
}

std::uint32_t expected_pixel(int frame_x, int frame_y, int bytes)
{
    const std::uint32_t full = static_cast<std::uint32_t>(static_cast<std::uint16_t>(frame_x + 3 * frame_y)) * 7 + 1;
    return bytes == 4 ? full : full & ((1u << (8 * bytes)) - 1);
}

TEST(FrameScaler, AWholeScaleMakesEveryFramePixelASquareOfThatSizeInEveryPixelSize)
{
    for (int bytes = 1; bytes <= 4; bytes++) {
        const scaled result = scale_numbered(1920, 1080, bytes);
        ASSERT_EQ(result.place.width, 1280);
        int wrong = 0;
        for (int y = 0; y < result.place.height && wrong < 5; y++)
            for (int x = 0; x < result.place.width && wrong < 5; x++) {
                const std::uint32_t pixel = result.pixels[static_cast<std::size_t>(y * 1280 + x)];
                if (pixel != expected_pixel(x / 2, y / 2, bytes)) {
                    ADD_FAILURE() << bytes << " bytes a pixel: at " << x << "," << y << " " << pixel;
                    wrong++;
                }
            }
    }
}

// At 1.6 (1024 by 1280) every frame pixel becomes a block of one or two
// window pixels a side, in order: none is lost, none is blended.
TEST(FrameScaler, AFractionalScaleShowsEveryFramePixelAsWholePixelRuns)
{
    const scaled result = scale_numbered(1024, 1280, 4);
    ASSERT_EQ(result.place.width, 1024);
    ASSERT_EQ(result.place.height, 768);
    auto at = [&](int x, int y) { return result.pixels[static_cast<std::size_t>(y * 1024 + x)]; };
    int frame_x = 0, run = 0;
    for (int x = 0; x < 1024; x++) {
        if (at(x, 0) != expected_pixel(frame_x, 0, 4)) {
            ASSERT_EQ(at(x, 0), expected_pixel(++frame_x, 0, 4)) << "column " << x;
            run = 0;
        }
        ASSERT_LE(++run, 2) << "column " << x;
    }
    EXPECT_EQ(frame_x, 639);
    int frame_y = 0;
    run = 0;
    for (int y = 0; y < 768; y++) {
        if (at(0, y) != expected_pixel(0, frame_y, 4)) {
            ASSERT_EQ(at(0, y), expected_pixel(0, ++frame_y, 4)) << "row " << y;
            run = 0;
        }
        ASSERT_LE(++run, 2) << "row " << y;
    }
    EXPECT_EQ(frame_y, 479);
}

TEST(FrameScaler, ScalingDownTakesThePixelUnderEachCentreAndKeepsTheEdges)
{
    const scaled result = scale_numbered(320, 200, 4);
    ASSERT_EQ(result.place.width, 266);
    ASSERT_EQ(result.place.height, 200);
    auto at = [&](int x, int y) { return result.pixels[static_cast<std::size_t>(y * 266 + x)]; };
    // Corners come from the frame's corners' neighbourhoods, the last
    // column and row from the frame's last ones.
    EXPECT_EQ(at(0, 0), expected_pixel(1, 1, 4));
    EXPECT_EQ(at(265, 199), expected_pixel(638, 478, 4));
    // 640 / 266 frame pixels a window pixel: the centre of pixel 133 is at 321.2.
    EXPECT_EQ(at(133, 100), expected_pixel(321, 241, 4));
    for (int x = 1; x < 266; x++)
        EXPECT_GT(at(x, 0), at(x - 1, 0)) << "columns out of order at " << x;
}

// Only the part of the picture that can be seen is made, and it holds what
// the whole picture holds there.
TEST(FrameScaler, APartlyVisibleWindowGetsOnlyThatPartOfThePicture)
{
    struct part_case {
        int window_width, window_height;
        picture_place visible;
        picture_place shown;
    };
    const part_case cases[] = {
        // The picture at 320,60, 1280 by 960; the window's left half seen.
        {1920, 1080, {0, 0, 960, 1080}, {320, 60, 640, 960}},
        // A corner of the picture, scaled down.
        {320, 200, {100, 150, 500, 500}, {100, 150, 193, 50}},
        // Only the black around it.
        {1920, 1080, {0, 0, 300, 1080}, {0, 0, 0, 0}},
    };
    for (const part_case &c : cases) {
        const scaled whole = scale_numbered(c.window_width, c.window_height, 4);
        const scaled part = scale_numbered(c.window_width, c.window_height, 4, c.visible);
        EXPECT_EQ(part.shown.left, c.shown.left);
        EXPECT_EQ(part.shown.top, c.shown.top);
        ASSERT_EQ(part.shown.width, c.shown.width);
        ASSERT_EQ(part.shown.height, c.shown.height);
        int wrong = 0;
        for (int y = 0; y < c.shown.height; y++)
            for (int x = 0; x < c.shown.width; x++) {
                const std::size_t in_whole = static_cast<std::size_t>((c.shown.top - whole.place.top + y) *
                                                                          whole.place.width +
                                                                      c.shown.left - whole.place.left + x);
                if (part.pixels[static_cast<std::size_t>(y * c.shown.width + x)] != whole.pixels[in_whole] &&
                    wrong++ < 5)
                    ADD_FAILURE() << c.window_width << "x" << c.window_height << ": differs at " << x << "," << y;
            }
    }
}

TEST(PixelColours, FrameColoursReachEveryVisualsMasks)
{
    std::vector<std::uint32_t> table(FRAME_COLOUR_COUNT);
    // A 16-bit window with the frame's own layout takes the frame's pixels as they are.
    fill_masked_colours(0xF800, 0x07E0, 0x001F, 16, table.data());
    for (std::uint32_t v = 0; v < FRAME_COLOUR_COUNT; v++)
        ASSERT_EQ(table[v], v);
    // 24 bits: each component widened by repeating its top bits.
    fill_masked_colours(0xFF0000, 0x00FF00, 0x0000FF, 24, table.data());
    EXPECT_EQ(table[0x0000], 0x000000u);
    EXPECT_EQ(table[0xFFFF], 0xFFFFFFu);
    EXPECT_EQ(table[0xF800], 0xFF0000u);
    EXPECT_EQ(table[0x8410], 0x848284u);  // 10000 100000 10000
    // 32 bits with an alpha channel: opaque.
    fill_masked_colours(0xFF0000, 0x00FF00, 0x0000FF, 32, table.data());
    EXPECT_EQ(table[0x0000], 0xFF000000u);
    EXPECT_EQ(table[0x07E0], 0xFF00FF00u);
    // Blue and red the other way round, and 15 bits.
    fill_masked_colours(0x0000FF, 0x00FF00, 0xFF0000, 24, table.data());
    EXPECT_EQ(table[0xF800], 0x0000FFu);
    fill_masked_colours(0x7C00, 0x03E0, 0x001F, 15, table.data());
    EXPECT_EQ(table[0xFFFF], 0x7FFFu);
    EXPECT_EQ(table[0x07E0], 0x03E0u);
}

// A DirectColor pixel holds, under each mask, the index of the colour map's
// cell that holds that component's level, wherever the cells were found.
TEST(PixelColours, DirectColourPixelsHoldEachLevelsCell)
{
    direct_cells cells;
    for (int level = 0; level < FRAME_RED_LEVELS; level++)
        cells.red[level] = static_cast<unsigned long>(31 - level);
    for (int level = 0; level < FRAME_GREEN_LEVELS; level++)
        cells.green[level] = static_cast<unsigned long>(level / 2 + 3);
    for (int level = 0; level < FRAME_BLUE_LEVELS; level++)
        cells.blue[level] = static_cast<unsigned long>(level * 7 % 32);
    std::vector<std::uint32_t> table(FRAME_COLOUR_COUNT);
    fill_direct_colours(cells, 0xF800, 0x07E0, 0x001F, 16, table.data());
    EXPECT_EQ(table[0x0000], 31u << 11 | 3u << 5 | 0u);
    EXPECT_EQ(table[0xFFFF], 0u << 11 | 34u << 5 | (31u * 7 % 32));
    EXPECT_EQ(table[0x07E0], 31u << 11 | 34u << 5 | 0u);
    fill_direct_colours(cells, 0xFF0000, 0x00FF00, 0x0000FF, 32, table.data());
    EXPECT_EQ(table[1 << 11 | 4 << 5 | 2], 0xFF000000u | 30u << 16 | 5u << 8 | 14u);
}


// A 30-bit visual, 10 bits a component: the low bits repeat the top ones,
// so that white is the brightest value and each component reaches its mask.
TEST(PixelColours, MasksWiderThanEightBitsAreFilledToTheirLowBits)
{
    std::vector<std::uint32_t> table(FRAME_COLOUR_COUNT);
    fill_masked_colours(0x3FF00000, 0x000FFC00, 0x000003FF, 30, table.data());
    EXPECT_EQ(table[0x0000], 0x00000000u);
    EXPECT_EQ(table[0xFFFF], 0x3FFFFFFFu);
    EXPECT_EQ(table[0xF800], 0x3FF00000u);
    EXPECT_EQ(table[0x07E0], 0x000FFC00u);
    EXPECT_EQ(table[0x001F], 0x000003FFu);
    EXPECT_EQ(table[0x8410], 0x21282A12u);  // 132, 130, 132 in ten bits each
}

// Ids one past 2^64, where a reading that wraps at 64 bits would take
// window 1.
INSTANTIATE_TEST_SUITE_P(PastSixtyFourBits, EmbeddedStart, ::testing::Values(
    start_case{{"-window-id", "0x10000000000000001"}, nullptr, true, false, 0, true},
    start_case{{"--window-id=18446744073709551617"}, nullptr, true, false, 0, true},
    start_case{{"-root"}, "0x10000000000000001", true, false, 0, true},
    start_case{{}, "18446744073709551617", true, false, 0, true}));

}  // namespace
