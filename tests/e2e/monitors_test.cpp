// The full-screen saver on screens larger than its picture, whole or split
// into RandR monitors, under a blue desktop window of the whole screen:
// every monitor shows the fixed frame at its own scale, centred, and the rest
// is black - no desktop pixel, no picture across a seam. Monitors set or
// removed during the run are followed; the run ends as ever, and the desktop
// shows again. The frames come from the copy of the saver whose rain is
// fixed, compared pixel for pixel with render_frames' frame.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixed_frames.h"
#include "host_windows.h"
#include "xautolock_runs.h"

namespace {

const int START_MS = 20000;  // the first matching picture, screenshots of large screens included
const int END_MS = 5000;

struct layout {
    const char *name;
    int width;
    int height;
    int depth;
    std::vector<screen_rect> monitors;  // empty: the screen's own single monitor
    std::vector<screen_rect> places;    // where the frame shows, on the screen
};

void PrintTo(const layout &c, std::ostream *out)
{
    *out << c.name;
}

// The layouts of the tests, by name.
const layout ONE_1920 = {"One1920x1080", 1920, 1080, 24, {}, {{320, 60, 1280, 960}}};
const layout ONE_3840 = {"One3840x2160", 3840, 2160, 24, {}, {{640, 120, 2560, 1920}}};
// 1x would leave three quarters of a portrait monitor black: the picture
// takes its width instead.
const layout PORTRAIT = {"Portrait1024x1280", 1024, 1280, 16, {}, {{0, 256, 1024, 768}}};
const layout TWO = {"Two1920x1080And1280x1024", 3200, 1080, 16,
                    {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
                    {{320, 60, 1280, 960}, {1920, 32, 1280, 960}}};
// Below the 1280 by 1024 monitor and the 1920 by 1080 one the screen holds no
// monitor: black.
const layout THREE = {"Three1920x1080And1024x1280And1280x1024", 4224, 1280, 24,
                      {{0, 0, 1920, 1080}, {1920, 0, 1024, 1280}, {2944, 0, 1280, 1024}},
                      {{320, 60, 1280, 960}, {1920, 256, 1024, 768}, {2944, 32, 1280, 960}}};
// A colour-mapped screen: Allegro's frame holds red in its low bits there.
const layout COLOUR_MAPPED = {"Two1920x1080And1280x1024At8Bits", 3200, 1080, 8,
                              {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
                              {{320, 60, 1280, 960}, {1920, 32, 1280, 960}}};
// A monitor smaller than the picture gets it scaled down.
const layout WITH_A_SMALL_ONE = {"1920x1080And400x300", 2320, 1080, 24,
                                 {{0, 0, 1920, 1080}, {1920, 0, 400, 300}},
                                 {{320, 60, 1280, 960}, {1920, 0, 400, 300}}};

class Monitors : public ::testing::Test {
protected:
    x_server server;
    program_run desktop;
    program_run saver;
    xautolock_run watcher;
    int depth = 24;
    int width = 0;
    int height = 0;

    void TearDown() override
    {
        end_xautolock_run(&watcher);
        end_program(&saver);
        end_program(&desktop);
        stop_x_server(&server);
    }

    void start_desktop(const layout &screen)
    {
        depth = screen.depth;
        width = screen.width;
        height = screen.height;
        ASSERT_TRUE(start_x_server(&server, std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                                                "x" + std::to_string(screen.depth)));
        if (!screen.monitors.empty()) {
            ASSERT_TRUE(set_monitors(server, screen.monitors));
        }
        std::string id;
        ASSERT_TRUE(open_host(server, screen.width, screen.height, &desktop, &id));
    }

    void start_saver()
    {
        ASSERT_TRUE(start_program(&saver, &server, fixed_rain_path(), {"/s"}, {"WINDIR=" + default_windir()}));
    }

    bool saver_running(void)
    {
        return saver.pid > 0 ? still_running(&saver) : xautolock_saver_running(watcher);
    }

    // What the screen shows. On a colour-mapped screen the root's colour map
    // is not the one the saver installed: its full-screen window (the
    // topmost of the screen's size; xwininfo lists the top first) is read
    // through its own.
    bool screenshot(rgb_image *image)
    {
        std::string window = "root";
        if (depth == 8)
            window = output_on_display(server, "xwininfo -root -children | awk '$0 ~ / " + std::to_string(width) +
                                                   "x" + std::to_string(height) + "\\+0\\+0/ {print $1; exit}'");
        return !window.empty() && take_screenshot(server, image, window);
    }

    // Waits until the screen shows the frame at `places` and nothing else.
    ::testing::AssertionResult frames_shown(const std::vector<screen_rect> &places)
    {
        rgb_image image;
        ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no screenshot";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
        while (saver_running() && std::chrono::steady_clock::now() < deadline) {
            shown = screenshot(&image) ? shows_frames(image, reference_frame("screen"), places, depth)
                                       : ::testing::AssertionFailure() << "no screenshot";
            if (shown)
                break;
            sleep_ms(100);
        }
        if (!saver_running())
            return ::testing::AssertionFailure() << "the run ended: " << program_output(&saver);
        return shown;
    }

    ::testing::AssertionResult desktop_shown_again(void)
    {
        rgb_image image;
        if (wait_until([&] { return take_screenshot(server, &image) && all_of_colour(image, {0, 0, 255}); }, 3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the desktop is not all there";
    }
};

class MonitorLayouts : public Monitors, public ::testing::WithParamInterface<layout> {};

TEST_P(MonitorLayouts, EveryMonitorShowsTheFrameAtItsScaleAndTheDesktopComesBack)
{
    const layout &screen = GetParam();
    start_desktop(screen);
    start_saver();
    ASSERT_TRUE(frames_shown(screen.places));
    ASSERT_EQ(run_on_display(server, "xdotool key a"), 0);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&saver, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_TRUE(desktop_shown_again());
}

INSTANTIATE_TEST_SUITE_P(Screens, MonitorLayouts,
                         ::testing::Values(ONE_1920, ONE_3840, PORTRAIT, TWO, THREE, WITH_A_SMALL_ONE, COLOUR_MAPPED),
                         [](const ::testing::TestParamInfo<layout> &case_info) { return std::string(case_info.param.name); });

// Each way of ending the run ends it with 0 on three monitors too: the
// pointer and the keyboard stay with the full-screen window under the
// pictures.
struct ending {
    const char *name;
    const char *command;  // run on the display; empty for SIGTERM
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class MonitorEndings : public Monitors, public ::testing::WithParamInterface<ending> {};

TEST_P(MonitorEndings, EndWithZero)
{
    start_desktop(THREE);
    start_saver();
    ASSERT_TRUE(frames_shown(THREE.places));
    const ending &way = GetParam();
    if (std::string(way.command).empty())
        send_signal(&saver, SIGTERM);
    else
        ASSERT_EQ(run_on_display(server, way.command), 0);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&saver, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&saver);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MonitorEndings,
    ::testing::Values(ending{"Key", "xdotool key a"}, ending{"MouseMove", "xdotool mousemove_relative 1 0"},
                      ending{"MouseButton", "xdotool click 1"},
                      ending{"SwitchAway", "xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')"},
                      ending{"Sigterm", ""}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

TEST_F(Monitors, FollowsMonitorsAddedRemovedAndResizedDuringTheRun)
{
    // One monitor on a screen of its size; then the screen widened (its
    // height kept), and a monitor in the new part; the right end is in none
    // yet.
    start_desktop({"", 3840, 1080, 16, {{0, 0, 1920, 1080}}, {}});
    // Xvfb's output keeps the screen at its mode's size until it is off (the
    // request also fails, having turned it off).
    run_on_display(server, "xrandr --output screen --off 2>/dev/null");
    const std::string screen_size = "xdpyinfo | awk '/dimensions:/ {print $2}'";
    ASSERT_EQ(run_on_display(server, "xrandr --fb 1920x1080"), 0);
    ASSERT_EQ(output_on_display(server, screen_size), "1920x1080");
    start_saver();
    ASSERT_TRUE(frames_shown({{320, 60, 1280, 960}}));
    ASSERT_EQ(run_on_display(server, "xrandr --fb 3840x1080"), 0);
    ASSERT_EQ(output_on_display(server, screen_size), "3840x1080");
    ASSERT_TRUE(add_monitor(server, 1, {1920, 0, 1280, 1024}));
    ASSERT_TRUE(frames_shown({{320, 60, 1280, 960}, {1920, 32, 1280, 960}}));
    ASSERT_TRUE(add_monitor(server, 2, {3200, 0, 640, 480}));
    ASSERT_TRUE(frames_shown({{320, 60, 1280, 960}, {1920, 32, 1280, 960}, {3200, 0, 640, 480}}));
    ASSERT_TRUE(remove_monitor(server, 1));
    ASSERT_TRUE(frames_shown({{320, 60, 1280, 960}, {3200, 0, 640, 480}}));
    // Made smaller (RandR sets a monitor anew for that).
    ASSERT_TRUE(remove_monitor(server, 2));
    ASSERT_TRUE(add_monitor(server, 2, {3200, 0, 400, 300}));
    EXPECT_TRUE(frames_shown({{320, 60, 1280, 960}, {3200, 0, 400, 300}}));
    ASSERT_EQ(run_on_display(server, "xdotool mousemove_relative 1 0"), 0);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&saver, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&saver);
}

// Another window mapped over a monitor mid-run, then gone: what it covered is
// drawn again whole, and the run goes on. At four times its size only what
// changed is sent, and the fixed rain never changes: only the uncovering can
// bring the picture back.
TEST_F(Monitors, AWindowOverAMonitorLeavesItsPictureWholeWhenItGoes)
{
    start_desktop(ONE_3840);
    start_saver();
    ASSERT_TRUE(frames_shown(ONE_3840.places));
    program_run cover;
    std::string cover_id;
    ASSERT_TRUE(open_host(server, 1500, 1000, &cover, &cover_id));
    rgb_image image;
    // Blue where the black around the picture was: it lies over the picture too.
    ASSERT_TRUE(wait_until([&] { return take_screenshot(server, &image) && pixel_at(image, 10, 10).blue > 0; }, 3000))
        << "the window does not show over the monitor";
    end_program(&cover);
    EXPECT_TRUE(frames_shown(ONE_3840.places));
    EXPECT_TRUE(saver_running());
}

// As the README suggests starting it: by xautolock, the pointer left on the
// far monitor.
TEST_F(Monitors, StartedByXautolockShowsTheFrameOnEveryMonitorAndAMoveEndsIt)
{
    start_desktop(THREE);
    ASSERT_EQ(run_on_display(server, "xdotool mousemove 4000 1200"), 0);
    ASSERT_TRUE(prepare_xautolock(&watcher, fixed_rain_path(), "/s"));
    ASSERT_TRUE(start_by_xautolock(&watcher, server, {"WINDIR=" + default_windir()}));
    ASSERT_TRUE(frames_shown(THREE.places));
    sleep_ms(2000);
    ASSERT_TRUE(xautolock_saver_running(watcher)) << "the saver ended by itself";
    ASSERT_EQ(run_on_display(server, "xdotool mousemove_relative 1 0"), 0);
    EXPECT_EQ(xautolock_saver_exit_code(watcher, END_MS), 0);
    EXPECT_TRUE(desktop_shown_again());
}

}  // namespace
