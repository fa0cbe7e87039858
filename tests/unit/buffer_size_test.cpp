// An output's buffer size in its own pixels: the configured surface size
// times the output's scale, or the current mode (turned by the transform)
// where the compositor leaves the size to us; one surface pixel more where
// the whole output is no multiple of its scale, with the picture fitted to
// the output's own pixels; nonsense refused.
#include <gtest/gtest.h>

#include "buffer_size.h"

namespace {

struct size_case {
    const char *what;
    int surface_width, surface_height, scale, mode_width, mode_height, transform;
    bool accepted;
    int width, height;
    int shown_width = 0, shown_height = 0;  // 0: the whole buffer
};

void PrintTo(const size_case &c, std::ostream *out)
{
    *out << c.what;
}

class OutputBufferSize : public ::testing::TestWithParam<size_case> {
};

TEST_P(OutputBufferSize, IsInTheOutputsOwnPixels)
{
    const size_case c = GetParam();
    buffer_size size;
    size.width = -1;
    size.height = -1;
    const bool accepted = output_buffer_size(c.surface_width, c.surface_height, c.scale, c.mode_width,
                                             c.mode_height, c.transform, &size);
    ASSERT_EQ(accepted, c.accepted);
    if (accepted) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.shown_width, c.shown_width != 0 ? c.shown_width : c.width);
        EXPECT_EQ(size.shown_height, c.shown_height != 0 ? c.shown_height : c.height);
    } else {
        EXPECT_EQ(size.width, -1);
        EXPECT_EQ(size.height, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputBufferSize,
    ::testing::Values(
        size_case{"1920x1080 at scale 1", 1920, 1080, 1, 1920, 1080, 0, true, 1920, 1080},
        size_case{"1280x1024 at scale 2: configured 640x512", 640, 512, 2, 1280, 1024, 0, true, 1280, 1024},
        size_case{"3840x2160 at scale 3", 1280, 720, 3, 3840, 2160, 0, true, 3840, 2160},
        // Fractional scales come as the next whole one; the configured size wins over the mode.
        size_case{"2560x1440 at 1.5, said as 2", 1707, 960, 2, 2560, 1440, 0, true, 3414, 1920},
        size_case{"a scale below 1 counts as 1", 800, 600, 0, 800, 600, 0, true, 800, 600},
        // Left to us: the mode, in whole surface pixels, turned for 90 and 270 degrees.
        size_case{"size left to us", 0, 0, 1, 1366, 768, 0, true, 1366, 768},
        size_case{"size left to us, turned 90", 0, 0, 1, 1920, 1080, 1, true, 1080, 1920},
        size_case{"size left to us, flipped 180", 0, 0, 1, 1920, 1080, 6, true, 1920, 1080},
        size_case{"size left to us, turned 270 at scale 2", 0, 0, 2, 2561, 1441, 3, true, 1442, 2562, 1441, 2561},
        size_case{"one side left to us", 1920, 0, 1, 1280, 720, 0, true, 1280, 720},
        // The whole output, no multiple of its scale: the compositor's size is
        // cut down; one surface pixel more covers the last row and column.
        size_case{"100x100 at scale 3: configured 33x33", 33, 33, 3, 100, 100, 0, true, 102, 102, 100, 100},
        size_case{"2560x1440 at scale 3: configured 853x480", 853, 480, 3, 2560, 1440, 0, true, 2562, 1440, 2560,
                  1440},
        size_case{"2560x1600 at scale 3 turned 90", 533, 853, 3, 2560, 1600, 1, true, 1602, 2562, 1600, 2560},
        size_case{"a size smaller than the output stays", 30, 30, 3, 100, 100, 0, true, 90, 90},
        // Nothing sensible: refused.
        size_case{"no size and no mode", 0, 0, 1, 0, 0, 0, false, 0, 0},
        size_case{"a mode smaller than its scale", 0, 0, 4, 3, 3, 0, false, 0, 0},
        size_case{"a side beyond any screen", 8193, 600, 2, 0, 0, 0, false, 0, 0},
        size_case{"a scale beyond any screen", 100, 100, 17, 0, 0, 0, false, 0, 0},
        size_case{"a negative mode", 0, 0, 1, -1920, -1080, 0, false, 0, 0},
        size_case{"the largest side", 16384, 8192, 1, 0, 0, 0, true, 16384, 8192}));

}  // namespace
