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
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The most memory the process has held at once (VmHWM), in kB; 0 when
// it cannot be read.
long peak_memory_kb(pid_t pid)
{
    std::istringstream status(file_bytes("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

class Embedded : public ::testing::Test {
protected:
    x_server server;
    program_run desktop;  // under the host's window, where a test needs one
    program_run host;
    program_run saver;
    std::string host_id;
    int depth = 24;

    void TearDown() override
    {
        end_program(&saver);
        end_program(&host);
        end_program(&desktop);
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
    // At 4x only what changed is sent after the first frame.
    size_case{"3840x2160x24", 3840, 2160, {640, 120, 2560, 1920}, "edges"},
    size_case{"3840x2160x16", 3840, 2160, {640, 120, 2560, 1920}, "screen"},
    // Where the server cannot read our memory (no MIT-SHM, as on a remote
    // display): the same pictures in plain images.
    size_case{"1920x1080x24", 1920, 1080, {320, 60, 1280, 960}, "edges", {"-extension", "MIT-SHM"}},
    size_case{"1920x1080x16", 320, 200, {27, 0, 266, 200}, "screen", {"-extension", "MIT-SHM"}},
    // DirectColor, the screen's default visual with -cc 5: the window's
    // colour map holds the frame's levels, and the window shows what a
    // TrueColor one does.
    size_case{"1920x1080x24", 800, 600, {80, 60, 640, 480}, "screen", {"-cc", "5"}},
    size_case{"1920x1080x16", 1280, 1024, {0, 32, 1280, 960}, "edges", {"-cc", "5"}},
    size_case{"1920x1080x16", 320, 200, {27, 0, 266, 200}, "screen", {"-cc", "5", "-extension", "MIT-SHM"}}));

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
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id, c.window_depth ? std::to_string(c.window_depth) : ""));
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

// -root where no host names a window: the X root, also in a Wayland session
// while an X display is there, and with XSCREENSAVER_WINDOW set but empty.
struct root_case {
    const char *name;
    std::vector<std::string> environment;
};

void PrintTo(const root_case &c, std::ostream *out)
{
    *out << c.name;
}

class EmbeddedRoot : public Embedded, public ::testing::WithParamInterface<root_case> {};

// 640 by 480 would leave 1024 by 768 more than half black: the picture
// fills it, each frame pixel a block of one or two pixels a side.
TEST_P(EmbeddedRoot, DrawsOnTheRootWindow)
{
    start_server("1024x768x24");
    start_saver({"-root"}, GetParam().environment);
    EXPECT_TRUE(picture_shown("root", {0, 0, 1024, 768})) << program_output(&saver);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, EmbeddedRoot,
    ::testing::Values(root_case{"Alone", {}},
                      root_case{"InAWaylandSessionWithAnXDisplay", {"WAYLAND_DISPLAY=wayland-no-compositor"}},
                      root_case{"WithAnEmptyHostWindow", {"XSCREENSAVER_WINDOW="}}),
    [](const ::testing::TestParamInfo<root_case> &c) { return std::string(c.param.name); });

// The picture is fitted to the whole window, however big; only the part of
// it that the screen can show is drawn, so that the memory and the work are
// the screen's, and the screen shows that part as it would show the whole.
TEST_F(Embedded, AWindowFarBiggerThanTheScreenCostsOnlyWhatTheScreenShows)
{
    start_server("1920x1080x24");
    ASSERT_TRUE(open_host(server, 16000, 16000, &host, &host_id));
    start_saver({"-window-id", host_id});
    // The picture: 16000 by 12000 at 0,2000 of the window. At first the
    // screen shows the black above it; moved, each corner of it.
    const int moves[][2] = {{0, 0}, {0, -2000}, {-14080, -13000}, {-8000, -9000}};
    for (const auto &move : moves) {
        ASSERT_TRUE(move_window(server, host_id, move[0], move[1]));
        EXPECT_TRUE(picture_shown("root", {move[0], move[1] + 2000, 16000, 12000}))
            << "the window at " << move[0] << "," << move[1];
    }
    // An image of the screen's size is 8 MB; one of the whole picture was 768 MB.
    const long peak_kb = peak_memory_kb(saver.pid);
    EXPECT_GT(peak_kb, 0);
    EXPECT_LT(peak_kb, 64 * 1024);
}

// With a host window that has no background, what lay under it (here a
// blue desktop) shows wherever nothing is drawn: after a resize, the black
// around the picture is there at once, not with the next frame (which this
// copy of the saver shows only LATE_FRAME_SECONDS after its first).
TEST_F(Embedded, TheSurroundIsPaintedAtOnceAfterAResize)
{
    start_server("1920x1080x24");
    std::string desktop_id;
    ASSERT_TRUE(open_host(server, 1920, 1080, &desktop, &desktop_id));
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id, "no-background"));
    const auto started = std::chrono::steady_clock::now();
    start_saver({"-window-id", host_id}, {}, SORVANE_FIXED_RAIN_LATE_FRAME);
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    ASSERT_EQ(run_on_display(server, "xdotool windowsize " + host_id + " 1600 1000"), 0);
    // At 1600 by 1000 the picture is at 160,20, 1280 by 960. Screenshots of
    // the window take a while: the time is kept by the clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    rgb_image image;
    int lit = -1;
    bool black = false;
    while (!black && std::chrono::steady_clock::now() < deadline) {
        if (take_screenshot(server, &image, host_id) && image.width == 1600 && image.height == 1000) {
            lit = count_rain(image, 0, 0, 1600, 20).lit + count_rain(image, 0, 980, 1600, 20).lit +
                  count_rain(image, 0, 20, 160, 960).lit + count_rain(image, 1440, 20, 160, 960).lit;
            black = lit == 0;
        }
    }
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(LATE_FRAME_SECONDS - 5))
        << "too late to tell: the second frame may have come";
    EXPECT_TRUE(black) << lit << " pixels around the picture are not black";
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
    // The height alone (a monitor turned upright keeps its width).
    ASSERT_EQ(run_on_display(server, "xdotool windowsize " + host_id + " 320 1000"), 0);
    EXPECT_TRUE(picture_shown(host_id, {0, 380, 320, 240}));
}

// Hosts expect a hack they stop to die of the signal they sent: xscreensaver
// logs any other end as abnormal.
::testing::AssertionResult died_of(int status, int signal_number)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        return ::testing::AssertionSuccess();
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "died of signal " << WTERMSIG(status);
    return ::testing::AssertionFailure() << "exited with " << WEXITSTATUS(status);
}

class EmbeddedStopSignal : public Embedded, public ::testing::WithParamInterface<int> {
protected:
    ::testing::AssertionResult died_within(int timeout_ms, int signal_number)
    {
        int status = 0;
        if (!wait_for_status(&saver, timeout_ms, &status))
            return ::testing::AssertionFailure() << "the run did not end within " << timeout_ms << " ms";
        return died_of(status, signal_number);
    }
};

TEST_P(EmbeddedStopSignal, DiesOfTheSignalItWasSent)
{
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id});
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
    send_signal(&saver, GetParam());
    EXPECT_TRUE(died_within(END_MS, GetParam())) << program_output(&saver);
    EXPECT_EQ(program_output(&saver), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EmbeddedStopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

class EmbeddedStopSignalAtStart : public EmbeddedStopSignal {};

// From the moment the process catches the stop signals at all (before any
// library is started), through the run's whole start: each ends the run
// the same way.
TEST_P(EmbeddedStopSignalAtStart, DiesOfTheSignalAtAnyMomentOfItsStart)
{
    const int moment_ms = GetParam();
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    for (int attempt = 0; attempt < 3; attempt++) {
        start_saver({"-window-id", host_id});
        ASSERT_TRUE(wait_for_signal_handler(&saver, SIGTERM, 5000)) << program_output(&saver);
        sleep_ms(moment_ms);
        send_signal(&saver, SIGTERM);
        EXPECT_TRUE(died_within(5000, SIGTERM)) << "try " << attempt << ": " << program_output(&saver);
        EXPECT_EQ(program_output(&saver), "") << "try " << attempt;
        end_program(&saver);
    }
}

std::string moment_name(const ::testing::TestParamInfo<int> &moment)
{
    return "At" + std::to_string(moment.param) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Moments, EmbeddedStopSignalAtStart, ::testing::Values(0, 1, 3, 6, 10, 20, 40, 80, 150),
                         moment_name);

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
    kill_x_server(&server);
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

TEST_F(Embedded, SaysThatAnInputOnlyWindowCannotBeDrawnInAndEndsWith255)
{
    start_server("640x480x24");
    ASSERT_TRUE(open_host(server, 320, 200, &host, &host_id, "input-only"));
    start_saver({"-window-id", host_id}, {}, sorvane_path());
    EXPECT_EQ(exit_code_within(5000), 255);
    EXPECT_EQ(program_output(&saver), "sorvane: cannot start: the window " + hex_id(host_id) + " (" + host_id +
                                          ") is an InputOnly window: nothing can be drawn in it\n");
}

INSTANTIATE_TEST_SUITE_P(Ids, EmbeddedBadWindow, ::testing::Values(
    bad_start{{"-window-id", "12ab"}, "",
              "-window-id \"12ab\" is not a window id (decimal, or hexadecimal after 0x)"},
    bad_start{{"--window-id"}, "", "--window-id needs a window id after it"},
    bad_start{{"-root"}, "none",
              "XSCREENSAVER_WINDOW \"none\" is not a window id (decimal, or hexadecimal after 0x)"},
    bad_start{{"-window-id", "0x1fffff00"}, "", "cannot start: the window 0x1fffff00 (536870656) does not exist"}));

}  // namespace

namespace {

// The frames the fixed-rain copy has stepped so far, read from the count it
// keeps in a shared mapping of a file (fixed_rain.cpp).
class FrameCount {
public:
    FrameCount()
    {
        char path[] = "/tmp/sorvane-e2e-frames-count-XXXXXX";
        const int file = mkstemp(path);
        if (file < 0)
            return;
        path_ = path;
        if (ftruncate(file, sizeof(std::uint32_t)) == 0) {
            void *mapped = mmap(nullptr, sizeof(std::uint32_t), PROT_READ, MAP_SHARED, file, 0);
            if (mapped != MAP_FAILED)
                count_ = static_cast<const volatile std::uint32_t *>(mapped);
        }
        close(file);
    }
    ~FrameCount()
    {
        if (count_ != nullptr)
            munmap(const_cast<std::uint32_t *>(count_), sizeof(std::uint32_t));
        if (!path_.empty())
            unlink(path_.c_str());
    }
    FrameCount(const FrameCount &) = delete;
    FrameCount &operator=(const FrameCount &) = delete;

    bool ready() const { return count_ != nullptr; }
    std::string variable() const { return "SORVANE_FRAME_COUNT_FILE=" + path_; }
    long now() const { return static_cast<long>(__atomic_load_n(count_, __ATOMIC_ACQUIRE)); }

private:
    std::string path_;
    const volatile std::uint32_t *count_ = nullptr;
};

// The frames stepped while `span_ms` pass.
long frames_during(const FrameCount &count, int span_ms)
{
    const long before = count.now();
    sleep_ms(span_ms);
    return count.now() - before;
}

// 25 frames a second, and after the process could not run for a while
// (stopped, swapped out), no burst of the frames it missed.
TEST_F(Embedded, FramesArePacedAndNotCaughtUpAfterAStop)
{
    FrameCount count;
    ASSERT_TRUE(count.ready());
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id}, {count.variable()});
    ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));

    const long in_two_seconds = frames_during(count, 2000);
    EXPECT_GE(in_two_seconds, 45);
    EXPECT_LE(in_two_seconds, 55);

    send_signal(&saver, SIGSTOP);
    sleep_ms(2000);
    send_signal(&saver, SIGCONT);
    // One frame at once, then one every 40 ms: 3 in 100 ms. The time is
    // measured, as a busy machine may wake the test late.
    const auto resumed = std::chrono::steady_clock::now();
    const long after_stop = frames_during(count, 100);
    const long measured_ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - resumed).count());
    EXPECT_LE(after_stop, 1 + measured_ms / 40) << "the frames missed while stopped were caught up (in "
                                                << measured_ms << " ms)";
    EXPECT_GT(frames_during(count, 1000), 15) << "the frames did not go on after the stop";
}

// The pixels go through shared memory where the server has MIT-SHM (a
// segment of System V shared memory in the process's mappings), and in the
// requests themselves where it has not.
TEST_F(Embedded, UsesSharedMemoryWhereTheServerOffersIt)
{
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "with MIT-SHM" : "without MIT-SHM");
        start_server("1024x768x24", offered ? std::vector<std::string>{}
                                            : std::vector<std::string>{"-extension", "MIT-SHM"});
        ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
        start_saver({"-window-id", host_id});
        ASSERT_TRUE(picture_shown(host_id, {80, 60, 640, 480}));
        const std::string maps = file_bytes("/proc/" + std::to_string(saver.pid) + "/maps");
        ASSERT_FALSE(maps.empty());
        EXPECT_EQ(maps.find("/SYSV") != std::string::npos, offered) << maps;
        end_program(&saver);
        end_program(&host);
        stop_x_server(&server);
    }
}

// A window put over the host's and taken away again leaves the host's
// background (blue) where it was: the run paints its surround black again,
// and the picture, even where only what changes is sent (at 4x: the fixed
// frame never changes).
struct uncover_case {
    std::string geometry;
    int width;
    int height;
    screen_rect where;
};

std::ostream &operator<<(std::ostream &out, const uncover_case &c)
{
    return out << c.width << "x" << c.height << " on " << c.geometry;
}

class EmbeddedUncovered : public Embedded, public ::testing::WithParamInterface<uncover_case> {};

TEST_P(EmbeddedUncovered, PaintsTheSurroundAndThePictureAgain)
{
    const uncover_case c = GetParam();
    start_server(c.geometry);
    ASSERT_TRUE(open_host(server, c.width, c.height, &host, &host_id));
    start_saver({"-window-id", host_id});
    ASSERT_TRUE(picture_shown(host_id, c.where));

    program_run cover;
    std::string cover_id;
    ASSERT_TRUE(open_host(server, c.width, c.height, &cover, &cover_id));
    sleep_ms(200);
    ASSERT_TRUE(destroy_window(server, cover_id));
    end_program(&cover);
    EXPECT_TRUE(picture_shown(host_id, c.where));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmbeddedUncovered, ::testing::Values(
    uncover_case{"1024x768x24", 800, 600, {80, 60, 640, 480}},
    uncover_case{"3840x2160x24", 3840, 2160, {640, 120, 2560, 1920}}));

// The real rain, not the fixed one: over a few seconds its columns light
// every quarter of the picture, and the picture changes from one moment to
// the next.
TEST_F(Embedded, RealRainFallsOverTheWholePictureAndMoves)
{
    start_server("1024x768x24");
    ASSERT_TRUE(open_host(server, 800, 600, &host, &host_id));
    start_saver({"-window-id", host_id}, {}, sorvane_path());

    rgb_image image;
    int quarters_lit[4] = {0, 0, 0, 0};
    const auto every_quarter_lit = [&] {
        if (!take_screenshot(server, &image, host_id))
            return false;
        rain_census quarters[4];
        for (int quarter = 0; quarter < 4; quarter++) {
            quarters[quarter] = count_rain(image, 80 + quarter % 2 * 320, 60 + quarter / 2 * 240, 320, 240);
            if (quarters[quarter].off_ramp > 0)
                return false;  // not the rain (yet): the host's blue
        }
        bool all = true;
        for (int quarter = 0; quarter < 4; quarter++) {
            if (quarters[quarter].lit > 300)
                quarters_lit[quarter]++;
            all = all && quarters_lit[quarter] > 0;
        }
        return all;
    };
    EXPECT_TRUE(wait_until(every_quarter_lit, START_MS))
        << "screenshots with rain in each quarter (top left, top right, bottom left, bottom right): "
        << quarters_lit[0] << ", " << quarters_lit[1] << ", " << quarters_lit[2] << ", " << quarters_lit[3] << "; "
        << program_output(&saver);

    rgb_image later;
    ASSERT_TRUE(take_screenshot(server, &image, host_id));
    sleep_ms(300);
    ASSERT_TRUE(take_screenshot(server, &later, host_id));
    EXPECT_TRUE(image.pixels != later.pixels) << "the picture stood still for 300 ms";
}

}  // namespace
