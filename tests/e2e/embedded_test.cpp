// The embedded run, as screen-saver hosts start it (`sorvane -window-id <id>`,
// `-root`, XSCREENSAVER_WINDOW), in windows of the tests' host program: the
// window shows the 640 by 480 frame scaled by the fitting rule, pixel for
// pixel, and the run ends as hosts end it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fixed_frames.h"
#include "host_windows.h"

namespace {

const int START_MS = 15000;  // how long the first matching picture may take on a busy machine
const int END_MS = 1000;     // the run ends within this of being told (it takes a few ms)

std::string hex_id(const std::string &decimal)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::strtoul(decimal.c_str(), nullptr, 10));
    return text;
}

class Embedded : public ::testing::Test {
protected:
    x_server server;
    program_run host;
    program_run saver;
    std::string host_id;
    int depth = 24;

    void TearDown() override
    {
        end_program(&saver);
        end_program(&host);
        stop_x_server(&server);
    }

    void start_server(const std::string &geometry, const std::vector<std::string> &options = {})
    {
        ASSERT_TRUE(start_x_server(&server, geometry, options));
        depth = std::atoi(geometry.substr(geometry.rfind('x') + 1).c_str());
    }

    void start_saver(const std::vector<std::string> &args, const std::vector<std::string> &environment = {},
                     const std::string &executable = fixed_rain_path())
    {
        std::vector<std::string> full = {"WINDIR=" + default_windir(), "XSCREENSAVER_WINDOW"};
        full.insert(full.end(), environment.begin(), environment.end());
        ASSERT_TRUE(start_program(&saver, &server, executable, args, full));
    }

    // Waits until `window` shows the frame of `table` at `where`.
    ::testing::AssertionResult picture_shown(const std::string &window, const screen_rect &where,
                                             const std::string &table = "screen")
    {
        rgb_image image;
        ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no screenshot";
        // Screenshots of a large window take a while: the time is kept by the clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
        while (still_running(&saver) && std::chrono::steady_clock::now() < deadline) {
            shown = take_screenshot(server, &image, window)
                        ? shows_frames(image, reference_frame(table), {where}, depth)
                        : ::testing::AssertionFailure() << "no screenshot";
            if (shown)
                break;
            sleep_ms(50);
        }
        if (!still_running(&saver))
            return ::testing::AssertionFailure() << "the run ended: " << program_output(&saver);
        return shown;
    }

    int exit_code_within(int timeout_ms)
    {
        int code = -1000;
        if (!wait_for_exit(&saver, timeout_ms, &code))
            ADD_FAILURE() << "the run did not end within " << timeout_ms << " ms";
        return code;
    }

    int top_level_windows(void)
    {
        const std::string listing = output_on_display(server, "xwininfo -root -children | grep -c '^ *0x'");
        return std::atoi(listing.c_str());
    }
};

struct size_case {
    std::string geometry;
    int width;
    int height;
    screen_rect where;
    std::string table;
    std::vector<std::string> server_options = {};
};

std::ostream &operator<<(std::ostream &out, const size_case &c)
{
    out << c.width << "x" << c.height << " on " << c.geometry << ", " << c.table << " table";
    for (const std::string &option : c.server_options)
        out << " " << option;
    return out;
}

class EmbeddedSize : public Embedded, public ::testing::WithParamInterface<size_case> {};

TEST_P(EmbeddedSize, TheWindowShowsTheFrameAtTheLargestWholeScaleOrScaledDown)
{
    const size_case c = GetParam();
    start_server(c.geometry, c.server_options);
    ASSERT_TRUE(open_host(server, c.width, c.height, &host, &host_id));
    start_saver({"-window-id", host_id}, {"SORVANE_FIXED_COLUMNS=" + c.table});
    EXPECT_TRUE(picture_shown(host_id, c.where, c.table));
}

INSTANTIATE_TEST_SUITE_P(Windows, EmbeddedSize, ::testing::Values(
    size_case{"1920x1080x24", 1920, 1080, {320, 60, 1280, 960}, "screen"},
    size_case{"1920x1080x24", 1280, 1024, {0, 32, 1280, 960}, "edges"},
    size_case{"1920x1080x24", 800, 600, {80, 60, 640, 480}, "screen"},
    size_case{"1920x1080x24", 320, 200, {27, 0, 266, 200}, "screen"},
    size_case{"1920x1080x24", 100, 80, {0, 2, 100, 75}, "edges"},
    size_case{"1920x1080x16", 1920, 1080, {320, 60, 1280, 960}, "edges"},
    size_case{"1920x1080x16", 1280, 1024, {0, 32, 1280, 960}, "screen"},
    size_case{"1920x1080x16", 800, 600, {80, 60, 640, 480}, "edges"},
    size_case{"1920x1080x16", 320, 200, {27, 0, 266, 200}, "edges"},
    size_case{"1920x1080x16", 100, 80, {0, 2, 100, 75}, "screen"},
    // Where the server cannot read our memory (no MIT-SHM, as on a remote
    // display): the same pictures in plain images.
    size_case{"1920x1080x24", 1920, 1080, {320, 60, 1280, 960}, "edges", {"-extension", "MIT-SHM"}},
    size_case{"1920x1080x16", 320, 200, {27, 0, 266, 200}, "screen", {"-extension", "MIT-SHM"}}));

struct depth_case {
    std::string geometry;
    int window_depth;  // 0: the screen's own visual
};

std::ostream &operator<<(std::ostream &out, const depth_case &c)
{
    return out << "a " << (c.window_depth ? std::to_string(c.window_depth) + "-bit window" : "window") << " on "
               << c.geometry;
}

class EmbeddedDepth : public Embedded, public ::testing::WithParamInterface<depth_case> {};

// A colour-mapped visual cannot show every colour of the frame, and an alpha
// channel must be opaque: the rain shows in its own colours, black around it.
TEST_P(EmbeddedDepth, ShowsTheRainOnAnyVisual)
{
    const depth_case c = GetParam();
    start_server(c.geometry);
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id, c.window_depth));
    start_saver({"-window-id", host_id});
    rgb_image image;
    rain_census rain;
    const bool shown = wait_until(
        [&] {
            if (!take_screenshot(server, &image, host_id))
                return false;
            rain = count_rain(image, 80, 60, 640, 480);
            return rain.lit > 5000 && rain.off_ramp == 0;
        },
        START_MS);
    ASSERT_TRUE(shown) << rain.lit << " lit pixels, " << rain.off_ramp << " not of the rain; "
                       << program_output(&saver);
    // A colour map of 256 cannot hold the pale foot of each column as it is.
    if (c.geometry.find("x8") == std::string::npos) {
        EXPECT_GT(rain.brightest, 50);
    }
    EXPECT_EQ(count_rain(image, 0, 0, 800, 60).lit + count_rain(image, 0, 540, 800, 60).lit +
                  count_rain(image, 0, 60, 80, 480).lit + count_rain(image, 720, 60, 80, 480).lit,
              0)
        << "the surround is not black";
}

INSTANTIATE_TEST_SUITE_P(Visuals, EmbeddedDepth, ::testing::Values(
    depth_case{"1024x768x8", 0},
    depth_case{"1024x768x15", 0},
    depth_case{"1024x768x24", 32}));

// How the hosts name the window: %d stands for its id in decimal, %x in hexadecimal.
struct start_line {
    std::vector<std::string> args;
    std::string xscreensaver_window;  // empty: unset
};

std::ostream &operator<<(std::ostream &out, const start_line &c)
{
    out << "sorvane";
    for (const std::string &arg : c.args)
        out << " " << arg;
    return out << " with XSCREENSAVER_WINDOW=" << (c.xscreensaver_window.empty() ? "(unset)" : c.xscreensaver_window);
}

std::string with_id(const std::string &text, const std::string &id)
{
    return text == "%d" ? id : text == "%x" ? hex_id(id) : text;
}

class EmbeddedStartLine : public Embedded, public ::testing::WithParamInterface<start_line> {};

TEST_P(EmbeddedStartLine, DrawsIntoTheNamedWindowWithoutALockOrAWindowOfItsOwn)
{
    const start_line c = GetParam();
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    const int windows_before = top_level_windows();
    std::vector<std::string> args;
    for (const std::string &arg : c.args)
        args.push_back(with_id(arg, host_id));
    std::vector<std::string> environment;
    if (!c.xscreensaver_window.empty())
        environment.push_back("XSCREENSAVER_WINDOW=" + with_id(c.xscreensaver_window, host_id));
    start_saver(args, environment);
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    EXPECT_EQ(top_level_windows(), windows_before);
    EXPECT_TRUE(saver_lock_is_free(server.runtime_dir));
    // A second one beside it (a host runs one per monitor) runs as well.
    program_run second;
    ASSERT_TRUE(start_program(&second, &server, fixed_rain_path(), {"-window-id", host_id},
                              {"WINDIR=" + default_windir()}));
    sleep_ms(500);
    EXPECT_TRUE(still_running(&second)) << program_output(&second);
    end_program(&second);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EmbeddedStartLine, ::testing::Values(
    start_line{{"-root"}, "%x"},
    start_line{{}, "%x"},
    start_line{{"/s"}, "%d"},
    start_line{{"-window-id", "%x"}, ""},
    start_line{{"--window-id", "%d"}, ""},
    start_line{{"-root", "--window-id", "%x"}, "1"}));

// 640 by 480 would leave 1024 by 768 more than half black: the picture
// fills it, each frame pixel a block of one or two pixels a side.
TEST_F(Embedded, RootWithoutAHostWindowDrawsOnTheRootWindow)
{
    start_server("1024x768x24");
    start_saver({"-root"});
    EXPECT_TRUE(picture_shown("root", {0, 0, 1024, 768}));
}

TEST_F(Embedded, FollowsTheWindowsSize)
{
    start_server("1920x1080x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id});
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    ASSERT_EQ(run_on_display(server, "xdotool windowsize " + host_id + " 1920 1080"), 0);
    EXPECT_TRUE(picture_shown(host_id, {320, 60, 1280, 960}));
    ASSERT_EQ(run_on_display(server, "xdotool windowsize " + host_id + " 320 200"), 0);
    EXPECT_TRUE(picture_shown(host_id, {27, 0, 266, 200}));
}

class EmbeddedStopSignal : public Embedded, public ::testing::WithParamInterface<int> {};

TEST_P(EmbeddedStopSignal, EndsWithZero)
{
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id});
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    send_signal(&saver, GetParam());
    EXPECT_EQ(exit_code_within(END_MS), 0) << program_output(&saver);
}

INSTANTIATE_TEST_SUITE_P(Signals, EmbeddedStopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST_F(Embedded, EndsWithZeroWhenItsWindowIsDestroyed)
{
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id});
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    ASSERT_TRUE(destroy_window(server, host_id));
    EXPECT_EQ(exit_code_within(END_MS), 0) << program_output(&saver);
}

TEST_F(Embedded, EndsWith255AndOneLineWhenTheXServerGoes)
{
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id});
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    kill(server.pid, SIGKILL);
    EXPECT_EQ(exit_code_within(END_MS), 255);  // not 128 + a signal: no core
    EXPECT_EQ(program_output(&saver), "sorvane: lost the connection to the X display\n");
}

struct bad_start {
    std::vector<std::string> args;
    std::string xscreensaver_window;
    std::string message;
};

std::ostream &operator<<(std::ostream &out, const bad_start &c)
{
    return out << c.message;
}

class EmbeddedBadWindow : public Embedded, public ::testing::WithParamInterface<bad_start> {};

TEST_P(EmbeddedBadWindow, SaysWhyAndEndsWith255)
{
    const bad_start c = GetParam();
    start_server("640x480x24");
    std::vector<std::string> environment;
    if (!c.xscreensaver_window.empty())
        environment.push_back("XSCREENSAVER_WINDOW=" + c.xscreensaver_window);
    start_saver(c.args, environment, sorvane_path());
    EXPECT_EQ(exit_code_within(5000), 255);
    EXPECT_EQ(program_output(&saver), "sorvane: " + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Ids, EmbeddedBadWindow, ::testing::Values(
    bad_start{{"-window-id", "12ab"}, "",
              "-window-id \"12ab\" is not a window id (decimal, or hexadecimal after 0x)"},
    bad_start{{"--window-id"}, "", "--window-id needs a window id after it"},
    bad_start{{"-root"}, "none",
              "XSCREENSAVER_WINDOW \"none\" is not a window id (decimal, or hexadecimal after 0x)"},
    bad_start{{"-window-id", "0x1fffff00"}, "", "cannot start: the window 0x1fffff00 (536870656) does not exist"}));

}  // namespace
