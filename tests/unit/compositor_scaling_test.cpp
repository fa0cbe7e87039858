// Whether the compositor scales the picture on an output: only where the fit
// is a whole number of buffer pixels a frame pixel and its place is whole
// logical pixels at the output's scale; else we scale it ourselves.
#include <gtest/gtest.h>

#include "compositor_scaling.h"

namespace {

struct scaling_case {
    const char *what;
    int buffer_width, buffer_height, scale;
    bool compositor_scales;
    picture_place logical;  // when it does
};

void PrintTo(const scaling_case &c, std::ostream *out)
{
    *out << c.what;
}

class CompositorScaling : public ::testing::TestWithParam<scaling_case> {
};

TEST_P(CompositorScaling, OnlyWhereItDrawsWhatWeWould)
{
    const scaling_case c = GetParam();
    picture_place logical{-1, -1, -1, -1};
    ASSERT_EQ(compositor_can_scale(c.buffer_width, c.buffer_height, c.scale, &logical), c.compositor_scales);
    const picture_place expected = c.compositor_scales ? c.logical : picture_place{-1, -1, -1, -1};
    EXPECT_EQ(logical.left, expected.left);
    EXPECT_EQ(logical.top, expected.top);
    EXPECT_EQ(logical.width, expected.width);
    EXPECT_EQ(logical.height, expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompositorScaling,
    ::testing::Values(
        scaling_case{"640x480: as it is", 640, 480, 1, true, {0, 0, 640, 480}},
        scaling_case{"1920x1080: twice", 1920, 1080, 1, true, {320, 60, 1280, 960}},
        scaling_case{"3840x2160: four times", 3840, 2160, 1, true, {640, 120, 2560, 1920}},
        scaling_case{"1280x1024 at scale 2", 1280, 1024, 2, true, {0, 16, 640, 480}},
        scaling_case{"3840x2160 at scale 2", 3840, 2160, 2, true, {320, 60, 1280, 960}},
        scaling_case{"a scale below 1 counts as 1", 1920, 1080, 0, true, {320, 60, 1280, 960}},
        // Not whole logical pixels: the place at scale 3, an odd corner at scale 2.
        scaling_case{"3840x2160 at scale 3", 3840, 2160, 3, false, {}},
        scaling_case{"2560x1440 at 1.5, said as 2", 3414, 1920, 2, false, {}},
        scaling_case{"641x480 at scale 2", 1282, 960, 2, false, {}},
        // Not a whole-number scale: filling the height, or scaled down.
        scaling_case{"1366x768: fills the height", 1366, 768, 1, false, {}},
        scaling_case{"320x240: scaled down", 320, 240, 1, false, {}},
        scaling_case{"1x1", 1, 1, 1, false, {}}));

}  // namespace
