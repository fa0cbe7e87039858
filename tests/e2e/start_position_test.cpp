// Starts of the full-screen saver with the pointer left wherever the last
// run or the person put it, on screens larger than the picture: taking the
// display (its window mapped under the pointer, the pointer grabbed and
// warped to the picture's centre) must never count as a move. Each start is
// still running two seconds after its first frame, and then a move of one
// pixel ends it with 0. Started directly, as from a terminal, and by a real
// xautolock, as the README suggests; some with the other core kept busy.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "xautolock_runs.h"

namespace {

enum starter { DIRECT, XAUTOLOCK };

struct start_case {
    const char *name;
    const char *geometry;
    int width;
    int height;
    starter started_by;
    bool other_core_busy;
    int random_places;  // places from the table below, after the corners and edges
    std::vector<screen_rect> monitors = {};  // RandR monitors; none: the screen's own
};

void PrintTo(const start_case &test_case, std::ostream *out)
{
    *out << test_case.name;
}

struct place {
    int x;
    int y;
};

// Corners and the middles of the edges, where the pointer is farthest from
// the picture's centre or outside the picture altogether, then places spread
// over the screen, in fractions of its size (a fixed table, so that a
// failure can be repeated).
std::vector<place> pointer_places(const start_case &test_case)
{
    const int right = test_case.width - 1;
    const int bottom = test_case.height - 1;
    std::vector<place> places = {{0, 0},         {right, 0},      {0, bottom},     {right, bottom},
                                 {right / 2, 0}, {0, bottom / 2}, {right, bottom / 2}, {right / 2, bottom}};
    static const int SPREAD[][2] = {{13, 71}, {87, 22}, {41, 93}, {66, 48}, {5, 37}, {94, 81}, {29, 9}, {58, 64}};
    for (int index = 0; index < test_case.random_places; index++)
        places.push_back({SPREAD[index % 8][0] * right / 100, SPREAD[index % 8][1] * bottom / 100});
    return places;
}

const int START_LIMIT_MS = 15000;  // from the start to the first frame, on a busy machine
const int STILL_RUNNING_MS = 2000;
const int END_LIMIT_MS = 5000;

class StartPosition : public ::testing::TestWithParam<start_case> {
protected:
    x_server server;
    program_run burner;
    xautolock_run watcher;
    program_run saver;  // a saver started directly
    int direct_exit_code = -1000;

    void SetUp() override
    {
        ASSERT_TRUE(start_x_server(&server, GetParam().geometry));
        if (!GetParam().monitors.empty()) {
            ASSERT_TRUE(set_monitors(server, GetParam().monitors));
        }
        if (GetParam().other_core_busy) {
            ASSERT_TRUE(start_program(&burner, nullptr, "/bin/sh", {"-c", "while :; do :; done"}));
        }
        if (GetParam().started_by == XAUTOLOCK) {
            ASSERT_TRUE(prepare_xautolock(&watcher, sorvane_path(), "/s"));
        }
    }

    void TearDown() override
    {
        end_xautolock_run(&watcher);
        end_program(&saver);
        end_program(&burner);
        stop_x_server(&server);
    }

    // Starts the saver; false with the reason when it did not start.
    ::testing::AssertionResult start_saver()
    {
        if (GetParam().started_by == XAUTOLOCK)
            return start_by_xautolock(&watcher, server, {"WINDIR=" + default_windir()});
        if (!start_program(&saver, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}))
            return ::testing::AssertionFailure() << "cannot start the saver";
        return ::testing::AssertionSuccess();
    }

    bool saver_running()
    {
        if (GetParam().started_by == DIRECT)
            return saver.pid > 0 && !wait_for_exit(&saver, 0, &direct_exit_code);
        return xautolock_saver_running(watcher);
    }

    // The exit code once the saver has ended, or -1000 if it runs on.
    int exit_code_within(int timeout_ms)
    {
        if (GetParam().started_by == XAUTOLOCK)
            return xautolock_saver_exit_code(watcher, timeout_ms);
        int code = -1000;
        if (saver.pid <= 0 || wait_for_exit(&saver, timeout_ms, &direct_exit_code))
            code = direct_exit_code;
        return code;
    }

    // The first frame is on the screen: the saver is in its loop, with its
    // start position taken.
    bool rain_shown()
    {
        rgb_image shot;
        if (!take_screenshot(server, &shot))
            return false;
        // The middle of the first monitor, which every picture covers.
        const screen_rect first =
            GetParam().monitors.empty() ? screen_rect{0, 0, GetParam().width, GetParam().height}
                                        : GetParam().monitors.front();
        return count_rain(shot, first.left + (first.width - 640) / 2, first.top + (first.height - 480) / 2, 640, 480)
                   .lit > 2000;
    }
};

TEST_P(StartPosition, OnlyThePersonsMoveEndsTheRun)
{
    int start = 0;
    for (const place &pointer : pointer_places(GetParam())) {
        SCOPED_TRACE("start " + std::to_string(++start) + ", pointer left at " + std::to_string(pointer.x) + "," +
                     std::to_string(pointer.y));
        ASSERT_EQ(run_on_display(server, "xdotool mousemove " + std::to_string(pointer.x) + " " +
                                             std::to_string(pointer.y)),
                  0);
        ASSERT_TRUE(start_saver());
        ASSERT_TRUE(wait_until([&] { return rain_shown() || !saver_running(); }, START_LIMIT_MS));
        ASSERT_TRUE(saver_running()) << "the saver ended by itself as it started, with "
                                     << exit_code_within(0);
        sleep_ms(STILL_RUNNING_MS);
        ASSERT_TRUE(saver_running()) << "the saver ended by itself, with " << exit_code_within(0);

        ASSERT_EQ(run_on_display(server, "xdotool mousemove_relative 1 0"), 0);
        ASSERT_EQ(exit_code_within(END_LIMIT_MS), 0) << "a move of one pixel did not end the saver";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartPosition,
    ::testing::Values(start_case{"Direct1366x768", "1366x768x16", 1366, 768, DIRECT, false, 4},
                      start_case{"Direct1920x1080OtherCoreBusy", "1920x1080x24", 1920, 1080, DIRECT, true, 2},
                      start_case{"Direct800x600", "800x600x16", 800, 600, DIRECT, false, 0},
                      start_case{"Xautolock640x480", "640x480x16", 640, 480, XAUTOLOCK, false, 2},
                      start_case{"Xautolock1366x768OtherCoreBusy", "1366x768x16", 1366, 768, XAUTOLOCK, true, 0},
                      // The pointer left on any of three monitors, each with a picture.
                      start_case{"XautolockThreeMonitors", "4224x1280x16", 4224, 1280, XAUTOLOCK, false, 2,
                                 {{0, 0, 1920, 1080}, {1920, 0, 1024, 1280}, {2944, 0, 1280, 1024}}}),
    [](const ::testing::TestParamInfo<start_case> &param_info) { return std::string(param_info.param.name); });

}  // namespace
