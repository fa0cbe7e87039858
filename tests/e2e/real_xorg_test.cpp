// The full-screen run on a real X server (Xorg with the dummy video driver,
// support/real_xorg.*), which offers the video-mode switches Xvfb lacks:
// the server's mode is kept before, during and after the run - also after a
// SIGKILL, since X restores no mode when its client dies - and the picture
// shows on every RandR output at its whole-number scale, as on Xvfb's
// monitors. The frames come from the copy of the saver whose rain is fixed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <allegro.h>
#include <xalleg.h>

#include "e2e_support.h"
#include "fixed_frames.h"
#include "host_windows.h"
#include "real_xorg.h"
#include "x_inspection.h"

namespace {

const int START_MS = 20000;  // the first matching picture, screenshots of large screens included
const int END_MS = 5000;

struct layout {
    const char *name;
    int width;  // the screen's, once its outputs are on
    bool second_output;
    const char *primary;              // the primary output
    std::vector<screen_rect> places;  // where the frame shows, on the screen
};

void PrintTo(const layout &c, std::ostream *out)
{
    *out << c.name;
}

const layout ONE = {"OneOutput", 1920, false, "DUMMY0", {{320, 60, 1280, 960}}};
const layout TWO = {"TwoOutputs", 3840, true, "DUMMY0", {{320, 60, 1280, 960}, {2240, 60, 1280, 960}}};
const layout TWO_RIGHT_PRIMARY = {"TwoOutputsTheRightOnePrimary", 3840, true, "DUMMY1",
                                  {{320, 60, 1280, 960}, {2240, 60, 1280, 960}}};

class RealXorg : public ::testing::Test {
protected:
    real_xorg xorg;
    program_run desktop;
    program_run saver;
    std::string frame_count_path;
    std::string modes_before;

    void SetUp() override
    {
        std::string why;
        if (!start_real_xorg(&xorg, &why)) {
            // Only root may run Xorg here; elsewhere that is no fault of ours.
            if (geteuid() != 0)
                GTEST_SKIP() << "Xorg cannot start as this user: " << why;
            FAIL() << why;
        }
    }

    void TearDown() override
    {
        end_program(&saver);
        end_program(&desktop);
        stop_real_xorg(&xorg);
        if (!frame_count_path.empty())
            unlink(frame_count_path.c_str());
    }

    // The outputs on, a blue desktop window over the whole screen, and the
    // modes in force noted.
    void start_desktop(const layout &screen)
    {
        if (screen.second_output) {
            ASSERT_TRUE(add_right_monitor(xorg));
        }
        ASSERT_EQ(run_on_display(xorg.server, "xrandr --output " + std::string(screen.primary) + " --primary"), 0);
        std::string id;
        ASSERT_TRUE(open_host(xorg.server, screen.width, 1080, &desktop, &id));
        modes_before = modes_in_force(xorg);
        ASSERT_NE(modes_before.find("\"1920x1080\""), std::string::npos) << modes_before;
    }

    void start_saver()
    {
        char path[] = "/tmp/sorvane-e2e-frame-count-XXXXXX";
        const int file = mkstemp(path);
        ASSERT_GE(file, 0);
        close(file);
        frame_count_path = path;
        ASSERT_TRUE(start_program(&saver, &xorg.server, fixed_rain_path(), {"/s"},
                                  {"WINDIR=" + default_windir(), "SORVANE_FRAME_COUNT_FILE=" + frame_count_path}));
    }

    std::uint32_t frames_drawn(void)
    {
        const std::string bytes = file_bytes(frame_count_path);
        std::uint32_t count = 0;
        if (bytes.size() >= sizeof count)
            bytes.copy(reinterpret_cast<char *>(&count), sizeof count);
        return count;
    }

    // The graphics mode is set (and any switch of the video mode made) before
    // the first frame: a few frames drawn, the run is under way.
    ::testing::AssertionResult run_under_way(void)
    {
        if (wait_until([&] { return frames_drawn() >= 3 || !still_running(&saver); }, START_MS) &&
            still_running(&saver))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no frames drawn: " << program_output(&saver);
    }

    // Waits until the screen shows the frame at `places` and nothing else.
    ::testing::AssertionResult frames_shown(const std::vector<screen_rect> &places)
    {
        rgb_image image;
        ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no screenshot";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
        while (still_running(&saver) && std::chrono::steady_clock::now() < deadline) {
            shown = take_screenshot(xorg.server, &image) ? shows_frames(image, reference_frame("screen"), places, 24)
                                                         : ::testing::AssertionFailure() << "no screenshot";
            if (shown)
                break;
            sleep_ms(100);
        }
        if (!still_running(&saver))
            return ::testing::AssertionFailure() << "the run ended: " << program_output(&saver);
        return shown;
    }

    ::testing::AssertionResult desktop_shown_again(void)
    {
        rgb_image image;
        if (wait_until([&] { return take_screenshot(xorg.server, &image) && all_of_colour(image, {0, 0, 255}); },
                       3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the desktop is not all there";
    }
};

class RealXorgLayouts : public RealXorg, public ::testing::WithParamInterface<layout> {};

TEST_P(RealXorgLayouts, KeepsTheModeAndShowsTheFrameOnEveryOutput)
{
    const layout &screen = GetParam();
    start_desktop(screen);
    start_saver();
    ASSERT_TRUE(run_under_way());
    EXPECT_EQ(modes_in_force(xorg), modes_before) << "the mode was switched for the run";
    EXPECT_TRUE(frames_shown(screen.places));
    ASSERT_EQ(run_on_display(xorg.server, "xdotool key a"), 0);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&saver, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_EQ(modes_in_force(xorg), modes_before);
    EXPECT_TRUE(desktop_shown_again());
}

// X restores no mode when its client dies: a mode switched would stay so.
TEST_P(RealXorgLayouts, ASigkillLeavesTheModeAsItWas)
{
    const layout &screen = GetParam();
    start_desktop(screen);
    start_saver();
    ASSERT_TRUE(run_under_way());
    EXPECT_TRUE(frames_shown(screen.places));
    send_signal(&saver, SIGKILL);
    int status = 0;
    ASSERT_TRUE(wait_for_status(&saver, END_MS, &status));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(modes_in_force(xorg), modes_before) << "the mode was left switched";
}

// A second start's box, while the first runs, must show where the person
// looks: inside what the primary monitor shows, over the rain.
TEST_P(RealXorgLayouts, ASecondStartsBoxShowsInView)
{
    const layout &screen = GetParam();
    start_desktop(screen);
    start_saver();
    ASSERT_TRUE(run_under_way());
    program_run second;
    ASSERT_TRUE(start_program(&second, &xorg.server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));
    const unsigned long box = wait_for_window_of(xorg.server, second.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&second);
    sleep_ms(300);
    window_box where;
    ASSERT_TRUE(window_geometry(xorg.server, box, &where));
    screen_rect seen{};
    ASSERT_TRUE(output_area_shown(xorg, screen.primary, &seen));
    EXPECT_TRUE(where.x >= seen.left && where.y >= seen.top && where.x + where.width <= seen.left + seen.width &&
                where.y + where.height <= seen.top + seen.height)
        << "the box at " << where.width << "x" << where.height << "+" << where.x << "+" << where.y
        << " is not inside " << screen.primary << "'s " << seen.width << "x" << seen.height << "+" << seen.left << "+"
        << seen.top;
    std::string why;
    EXPECT_TRUE(message_shows_once_in(xorg.server, box, "Unable to Initialize", &why)) << why;
    run_on_display(xorg.server, "xdotool key --window " + std::to_string(box) + " Return 2>/dev/null");
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&second, END_MS, &code));
    EXPECT_EQ(code, 255);
    end_program(&second);
    EXPECT_TRUE(still_running(&saver)) << program_output(&saver);
}

INSTANTIATE_TEST_SUITE_P(Outputs, RealXorgLayouts, ::testing::Values(ONE, TWO, TWO_RIGHT_PRIMARY),
                         [](const ::testing::TestParamInfo<layout> &case_info) {
                             return std::string(case_info.param.name);
                         });

// Allegro's DGA drivers, tried first, would switch the mode too (as root
// with /dev/mem): with the mode to be kept they refuse, and say why.
TEST_F(RealXorg, TheDgaDriversRefuseWhenTheModeIsKept)
{
    modes_before = modes_in_force(xorg);
    ASSERT_NE(modes_before.find("\"1920x1080\""), std::string::npos) << modes_before;
    ASSERT_EQ(setenv("DISPLAY", xorg.server.display.c_str(), 1), 0);
    ASSERT_EQ(allegro_init(), 0) << allegro_error;
    ASSERT_TRUE(std::string(output_on_display(xorg.server, "xdpyinfo -queryExtensions")).find("XFree86-DGA") !=
                std::string::npos)
        << "the server offers no DGA";
    _xwin_keep_video_mode = 1;
    for (int driver : {GFX_XDGA2, GFX_XDGA2_SOFT}) {
        EXPECT_NE(set_gfx_mode(driver, 640, 480, 0, 0), 0);
        EXPECT_STREQ(allegro_error, "DGA would switch the video mode, which is kept");
    }
    ASSERT_EQ(set_gfx_mode(GFX_XWINDOWS_FULLSCREEN, 640, 480, 0, 0), 0) << allegro_error;
    EXPECT_EQ(modes_in_force(xorg), modes_before);
    allegro_exit();
}

// Each way of ending the run ends it with 0, on two outputs, the mode as it was.
struct ending {
    const char *name;
    const char *command;  // run on the display; empty for SIGTERM
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class RealXorgEndings : public RealXorg, public ::testing::WithParamInterface<ending> {};

TEST_P(RealXorgEndings, EndWithZero)
{
    start_desktop(TWO);
    start_saver();
    ASSERT_TRUE(run_under_way());
    ASSERT_TRUE(frames_shown(TWO.places));
    const ending &way = GetParam();
    if (std::string(way.command).empty())
        send_signal(&saver, SIGTERM);
    else
        ASSERT_EQ(run_on_display(xorg.server, way.command), 0);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&saver, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_EQ(modes_in_force(xorg), modes_before);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RealXorgEndings,
    ::testing::Values(ending{"Key", "xdotool key a"}, ending{"MouseMove", "xdotool mousemove_relative 1 0"},
                      ending{"MouseButton", "xdotool click 1"},
                      ending{"SwitchAway", "xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')"},
                      ending{"Sigterm", ""}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

}  // namespace
