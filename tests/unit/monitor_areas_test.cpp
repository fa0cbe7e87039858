// The monitors the full-screen run shows its picture on, settled from what
// RandR lists: clipped to the screen, no empty or repeated ones, the whole
// screen when none is left.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "monitor_areas.h"

namespace {

// Feeds settle_monitors a table of layouts and checks the resulting list entry by entry, so the
// order of the areas counts as well as their values. Each row holds the rectangles found, the size
// of the screen and the areas that should come out. A rectangle is written as left, top, width,
// height, not as two corners. A test outside the table covers a list longer than MAX_MONITORS.
struct settle_case {
    const char *name;
    std::vector<monitor_area> found;
    int screen_width;
    int screen_height;
    std::vector<monitor_area> settled;
};

void PrintTo(const settle_case &c, std::ostream *out)
{
    *out << c.name;
}

class SettleMonitors : public ::testing::TestWithParam<settle_case> {};

TEST_P(SettleMonitors, KeepsEachMonitorOnceInsideTheScreen)
{
    const settle_case &c = GetParam();
    monitor_list monitors;
    settle_monitors(c.found.data(), static_cast<int>(c.found.size()), c.screen_width, c.screen_height, &monitors);
    // Stops the test on a wrong count, since the loop below would otherwise read past the end of
    // the expected areas.
    ASSERT_EQ(monitors.count, static_cast<int>(c.settled.size()));
    for (int index = 0; index < monitors.count; index++) {
        const monitor_area &got = monitors.areas[index];
        const monitor_area &want = c.settled[static_cast<std::size_t>(index)];
        EXPECT_TRUE(same_area(got, want)) << "monitor " << index << ": " << got.width << "x" << got.height << "+"
                                          << got.left << "+" << got.top;
    }
}

// In ClippedToAShrunkScreen the first area spans x -10 to 990, so it starts at 0 with width 990;
// the second would reach 2500 by 1500 and is cut at 2000 by 1200, leaving 500x700.
INSTANTIATE_TEST_SUITE_P(Layouts, SettleMonitors, ::testing::Values(
    settle_case{"ThreeSideBySide", {{0, 0, 1920, 1080}, {1920, 0, 1024, 1280}, {2944, 0, 1280, 1024}}, 4224, 1280,
                {{0, 0, 1920, 1080}, {1920, 0, 1024, 1280}, {2944, 0, 1280, 1024}}},
    settle_case{"NoneListed", {}, 1920, 1080, {{0, 0, 1920, 1080}}},
    settle_case{"MirroredPairIsOne", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, 1920, 1080, {{0, 0, 1920, 1080}}},
    settle_case{"ClippedToAShrunkScreen", {{-10, 0, 1000, 800}, {1500, 500, 1000, 1000}}, 2000, 1200,
                {{0, 0, 990, 800}, {1500, 500, 500, 700}}},
    settle_case{"OffTheScreenOrEmptyLeftOut", {{3000, 0, 800, 600}, {0, 0, 0, 600}, {100, 100, 640, 480}}, 2000, 1200,
                {{100, 100, 640, 480}}},
    settle_case{"NothingLeftIsTheWholeScreen", {{3000, 0, 800, 600}}, 2000, 1200, {{0, 0, 2000, 1200}}}));

TEST(SettleMonitors, MoreThanItCanShowAreLeftBlack)
{
    std::vector<monitor_area> found;
    // All distinct and not empty, so only the limit can drop one.
    for (int index = 0; index < MAX_MONITORS + 4; index++)
        found.push_back({index * 100, 0, 100, 100});
    monitor_list monitors;
    settle_monitors(found.data(), static_cast<int>(found.size()), 10000, 100, &monitors);
    ASSERT_EQ(monitors.count, MAX_MONITORS);
    // The areas kept are the first ones listed, in their order.
    EXPECT_EQ(monitors.areas[MAX_MONITORS - 1].left, (MAX_MONITORS - 1) * 100);
}

}  // namespace
