// The full-screen saver ends as soon as it is told to, not when its next
// frame is due. A copy of it whose frames come seconds apart shows the
// difference without timing the machine: input sent while it waits after its
// first frame must end it long before the second one would come.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "e2e_support.h"

namespace {

// Far below the copy's frame period, far above the few milliseconds the
// saver takes to end.
const int PROMPT_MS = 1000;
static_assert(PROMPT_MS * 3 < SLOW_FRAME_SECONDS * 1000, "the bound must lie well inside a frame");

struct ending {
    const char *name;
    const char *command;  // run on the display; empty for SIGTERM
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class EndsPromptlyOn : public ::testing::TestWithParam<ending> {
protected:
    x_server server;
    program_run saver;

    void SetUp() override { ASSERT_TRUE(start_x_server(&server, "640x480x16")); }
    void TearDown() override
    {
        end_program(&saver);
        stop_x_server(&server);
    }
};

TEST_P(EndsPromptlyOn, WellBeforeTheNextFrame)
{
    ASSERT_TRUE(start_program(&saver, &server, SORVANE_WITH_SLOW_FRAMES, {"/s"}, {"WINDIR=" + default_windir()}));
    // The first frame is drawn as soon as the run starts; from then on the
    // saver waits for the next one.
    rgb_image shot;
    ASSERT_TRUE(wait_until(
        [&] { return take_screenshot(server, &shot) && count_rain(shot, 0, 0, 640, 480).lit > 5000; }, 10000))
        << "no first frame: " << program_output(&saver);

    const ending &way = GetParam();
    if (std::string(way.command).empty())
        send_signal(&saver, SIGTERM);
    else
        ASSERT_EQ(run_on_display(server, way.command), 0);
    const auto sent = std::chrono::steady_clock::now();
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, 3 * SLOW_FRAME_SECONDS * 1000, &code)) << "it did not end at all";
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), PROMPT_MS)
        << "it ended only when the next frame was due";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndsPromptlyOn,
    ::testing::Values(ending{"Key", "xdotool key a"}, ending{"MouseMove", "xdotool mousemove_relative 5 5"},
                      ending{"MouseButton", "xdotool click 1"}, ending{"Sigterm", ""}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

}  // namespace
