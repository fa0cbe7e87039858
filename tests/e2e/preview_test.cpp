// The preview inside a host's window (`sorvane /p <id>`), run for real on
// Xvfb with the tests' own host program standing in for the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"
#include "host_windows.h"

namespace {

// Used by notice_shown(), which polls until the picture is there and so seldom waits this long.
const int START_MS = 5000;  // how long a host or the preview may take to show
const int END_MS = 1000;    // the preview ends within this once its window goes

// The host's children, as xwininfo lists them: "0x400006 (has no name): ()  200x150+0+0  +0+0".
std::vector<std::string> child_lines(const x_server &server, const std::string &host_id)
{
    // The listing names the root and parent windows with ids of their own before the line that
    // counts the children. Reading starts after that line, so those ids are not taken for
    // children.
    const std::string listing = output_on_display(server, "xwininfo -children -id " + host_id);
    std::vector<std::string> children;
    std::size_t at = listing.find("child");
    if (at == std::string::npos)
        return children;
    at = listing.find('\n', at);
    // Here `at` is the newline before the next line. With newlines at 10 and 50 the line is the 39
    // characters from 11 to 49; a last line without a newline runs to the end, and `at` then
    // becomes npos and ends the loop.
    while (at != std::string::npos && at + 1 < listing.size()) {
        const std::size_t end = listing.find('\n', at + 1);
        const std::string line = listing.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (line.find("0x") != std::string::npos)
            children.push_back(line);
        at = end;
    }
    return children;
}

std::string decimal_id(const std::string &child_line)
{
    // The line must hold an id, as those from child_lines() do. strtoul takes the 0x prefix and
    // stops at the space after the digits: 0x400006 gives "4194310".
    const std::size_t start = child_line.find("0x");
    return std::to_string(std::strtoul(child_line.c_str() + start, nullptr, 16));
}


// The fixture of all the preview tests: a test starts the server, opens a host window, starts the
// preview with that window's id and waits for the red notice to appear in it. The host and the
// preview are separate programs, so a test can end either one and watch what becomes of the other.
class Preview : public ::testing::Test {
protected:
    x_server server;
    program_run host;
    program_run preview;
    std::string host_id;
    // Set only by the case that makes a directory; TearDown() removes it.
    std::string empty_windir;

    void TearDown() override
    {
        // The programs end before the server they are connected to, the preview before the host
        // whose window it lives in.
        end_program(&preview);
        end_program(&host);
        stop_x_server(&server);
        if (!empty_windir.empty())
            rmdir(empty_windir.c_str());
    }

    ::testing::AssertionResult start_preview(const std::vector<std::string> &args,
                                             const std::string &windir = default_windir())
    {
        if (!start_program(&preview, &server, sorvane_path(), args, {"WINDIR=" + windir}))
            return ::testing::AssertionFailure() << "cannot start the preview";
        return ::testing::AssertionSuccess();
    }

    // Waits until the host shows the preview's notice.
    ::testing::AssertionResult notice_shown(rgb_image *image)
    {
        // A failed screenshot counts as "not yet". The last one taken stays in *image, so a caller
        // can measure the very picture that showed the notice.
        const bool shown = wait_until(
            [&] {
                return take_screenshot(server, image, host_id) &&
                       count_notice(*image, 0, 0, image->width, image->height).red > 0;
            },
            START_MS);
        if (!shown)
            return ::testing::AssertionFailure() << "no notice in the host: " << program_output(&preview);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult show_preview(int width = 200, int height = 150)
    {
        // The server must be running already. The first step that fails is returned with its own
        // message, and the picture is dropped: this is for tests that only need a preview on show.
        rgb_image image;
        ::testing::AssertionResult opened = open_host(server, width, height, &host, &host_id);
        if (!opened)
            return opened;
        ::testing::AssertionResult started = start_preview({"/p", host_id});
        if (!started)
            return started;
        return notice_shown(&image);
    }

    int exit_code_within(int timeout_ms)
    {
        // No exit status can be -1000, so after a timeout the caller's comparison fails too.
        int code = -1000;
        if (!wait_for_exit(&preview, timeout_ms, &code))
            ADD_FAILURE() << "the preview did not end within " << timeout_ms << " ms";
        return code;
    }
};

// The notice is 14 glyphs of 8 pixels, 112 wide, and centred with the half pixel dropped: (200 -
// 112) / 2 is 44, (151 - 112) / 2 is 19. Its top row is at half the height, not half a glyph above
// it: 150 gives 75, 101 gives 50.
struct picture_case {
    const char *name;
    int width;
    int height;
    bool colon;         // "/p:<id>" instead of "/p <id>"
    bool without_font;  // WINDIR names an empty directory
    int left;           // where the 112-pixel-wide notice starts
    int top;
};

void PrintTo(const picture_case &shape, std::ostream *out)
{
    *out << shape.name;
}

class PreviewPicture : public Preview,
                       public ::testing::WithParamInterface<std::tuple<std::string, picture_case>> {
};

TEST_P(PreviewPicture, ShowsTheNoticeInAChildWindowThatCoversTheHost)
{
    const picture_case &shape = std::get<1>(GetParam());
    ASSERT_TRUE(start_x_server(&server, std::get<0>(GetParam())));
    ASSERT_TRUE(open_host(server, shape.width, shape.height, &host, &host_id));
    std::string windir = default_windir();
    if (shape.without_font) {
        // mkdtemp writes the name it chose over the X's, so this has to be a writable array.
        char directory[] = "/tmp/sorvane-e2e-windir-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        // Noted in the fixture at once, so that the directory goes even if a later check fails.
        empty_windir = windir = directory;
    }
    const std::vector<std::string> args =
        shape.colon ? std::vector<std::string>{"/p:" + host_id} : std::vector<std::string>{"/p", host_id};
    ASSERT_TRUE(start_preview(args, windir));

    rgb_image image;
    ASSERT_TRUE(notice_shown(&image));
    const std::vector<std::string> children = child_lines(server, host_id);
    ASSERT_EQ(children.size(), 1u);
    const std::string geometry = std::to_string(shape.width) + "x" + std::to_string(shape.height) + "+0+0";
    // The spaces on both sides keep 200x150+0+0 from matching inside a longer number such as
    // 1200x150+0+0.
    EXPECT_NE(children[0].find(" " + geometry + " "), std::string::npos) << children[0];

    // "No GDI Preview", 14 glyphs of the 8-by-8 font: pure red on black, and
    // nothing of the host's blue left uncovered.
    ASSERT_EQ(image.width, shape.width);
    ASSERT_EQ(image.height, shape.height);
    const notice_census notice = count_notice(image, 0, 0, image.width, image.height);
    EXPECT_EQ(notice.other, 0);
    EXPECT_EQ(notice.left, shape.left);
    EXPECT_EQ(notice.top, shape.top);
    EXPECT_LE(notice.right, shape.left + 112 - 1);
    // The last glyph need not fill its cell: for a left of 44 the rightmost red pixel may lie
    // anywhere from 148 to 155, the eight columns of that cell.
    EXPECT_GE(notice.right, shape.left + 112 - 8);
    EXPECT_LE(notice.bottom, shape.top + 7);
    // More than 112 red pixels, over 8 a glyph on average, so a few stray dots do not pass for the
    // text.
    EXPECT_GT(notice.red, 14 * 8);
    EXPECT_TRUE(still_running(&preview));
}

// Every shape runs at both depths, ten tests in all.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PreviewPicture,
    ::testing::Combine(::testing::Values(std::string("640x480x16"), std::string("640x480x24")),
                       ::testing::Values(picture_case{"Host200x150", 200, 150, false, false, 44, 75},
                                         picture_case{"Width151", 151, 150, false, false, 19, 75},
                                         picture_case{"OddHeight", 200, 101, false, false, 44, 50},
                                         picture_case{"ColonBeforeTheId", 200, 150, true, false, 44, 75},
                                         picture_case{"WithoutTheFontFile", 200, 150, false, true, 44, 75})),
    [](const ::testing::TestParamInfo<std::tuple<std::string, picture_case>> &test) {
        // What follows the last x is the depth: "640x480x16" gives names such as
        // Host200x150_Depth16. The depth keeps the names of the two runs of a shape apart.
        const std::string geometry = std::get<0>(test.param);
        return std::string(std::get<1>(test.param).name) + "_Depth" + geometry.substr(geometry.rfind('x') + 1);
    });

// With both flags false the host's window is destroyed from outside. end_host is looked at first,
// so destroy_child counts only when it is false.
struct ending {
    const char *name;
    bool destroy_child;  // else the host window goes
    bool end_host;       // the host program ends, and X destroys its window
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class PreviewEndsWhen : public Preview, public ::testing::WithParamInterface<ending> {
};

TEST_P(PreviewEndsWhen, ItsWindowIsDestroyed)
{
    ASSERT_TRUE(start_x_server(&server, "640x480x24"));
    ASSERT_TRUE(show_preview());
    const ending &way = GetParam();
    if (way.end_host) {
        send_signal(&host, SIGTERM);
    } else if (way.destroy_child) {
        const std::vector<std::string> children = child_lines(server, host_id);
        // Exactly one child, so the window destroyed is surely the preview's.
        ASSERT_EQ(children.size(), 1u);
        ASSERT_TRUE(destroy_window(server, decimal_id(children[0])));
    } else {
        ASSERT_TRUE(destroy_window(server, host_id));
    }
    EXPECT_EQ(exit_code_within(END_MS), 0) << program_output(&preview);
    // Losing its window is a normal end for the preview, not an error, so it prints nothing.
    EXPECT_EQ(program_output(&preview), "");
    // Only here must the host live on: the preview's end may not take it along.
    if (way.destroy_child) {
        EXPECT_TRUE(still_running(&host));
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, PreviewEndsWhen,
                         ::testing::Values(ending{"HostWindowDestroyed", false, false},
                                           ending{"OnlyThePreviewWindowDestroyed", true, false},
                                           ending{"HostProgramEnds", false, true}),
                         [](const ::testing::TestParamInfo<ending> &test) { return std::string(test.param.name); });

TEST_F(Preview, EndsWhenTheHostGoesWhileItStarts)
{
    ASSERT_TRUE(start_x_server(&server, "640x480x16"));
    ASSERT_TRUE(open_host(server, 200, 150, &host, &host_id));
    ASSERT_TRUE(start_preview({"/p", host_id}));
    // Sent without waiting for the notice, so that the window may go at any point of the preview's
    // start.
    ASSERT_TRUE(destroy_window(server, host_id));
    // Whether the preview's window was made before the host went decides
    // between a normal end and the host's absence; either way it ends.
    const int code = exit_code_within(3000);
    const std::string output = program_output(&preview);
    // The exit code and the output must agree: silence with 0, the missing host named with any
    // other code.
    if (code == 0)
        EXPECT_EQ(output, "");
    else
        EXPECT_EQ(output, "sorvane: the preview's host window " + host_id + " does not exist\n");
}

TEST_F(Preview, EndsWithMinusOneWhenTheXServerGoesAway)
{
    ASSERT_TRUE(start_x_server(&server, "640x480x24"));
    ASSERT_TRUE(show_preview());
    // Killed, the server cannot first destroy the windows of its clients,
    // which would end the preview as its host's going does.
    kill_x_server(&server);
    // An exit status keeps only the low eight bits, so -1 is seen as 255.
    EXPECT_EQ(exit_code_within(3000), 255);
    EXPECT_EQ(program_output(&preview), "sorvane: lost the connection to the X display\n");
}

enum host_kind { NO_HOST, LIVE_HOST, DESTROYED_HOST };

// One way for the preview to fail at its start, with the host it needs, the command line, and the
// code and message expected. The host's size matters only where a host is opened.
struct failure_case {
    const char *name;
    host_kind host;
    int host_width;
    int host_height;
    std::vector<std::string> args;         // "ID" stands for the host's id
    std::vector<std::string> environment;  // on top of the display's
    int memory_limit_mb;                   // for the preview's address space; 0: none
    int code;
    const char *message;                   // part of the one line it prints
};

void PrintTo(const failure_case &failure, std::ostream *out)
{
    *out << failure.name;
}

class PreviewFails : public Preview, public ::testing::WithParamInterface<failure_case> {
};

TEST_P(PreviewFails, SaysWhyInOneLineAndEnds)
{
    const failure_case &failure = GetParam();
    ASSERT_TRUE(start_x_server(&server, "640x480x24"));
    if (failure.host != NO_HOST) {
        ASSERT_TRUE(open_host(server, failure.host_width, failure.host_height, &host, &host_id));
    }
    if (failure.host == DESTROYED_HOST) {
        ASSERT_TRUE(destroy_window(server, host_id));
        int host_code = -1;
        // Waiting for the host program to end makes sure that its window is gone before the
        // preview is given the id.
        ASSERT_TRUE(wait_for_exit(&host, 3000, &host_code));
    }

    // Through exec the shell becomes the preview, so the process waited for, and its exit code,
    // are the preview's own.
    std::string command = "exec '" + sorvane_path() + "'";
    for (const std::string &arg : failure.args)
        command += " " + (arg == "ID" ? host_id : arg);
    // ulimit -v counts in units of 1024 bytes, so 512 MB is 524288. The limit is set in the shell
    // and outlasts the exec.
    if (failure.memory_limit_mb > 0)
        command = "ulimit -v " + std::to_string(failure.memory_limit_mb * 1024) + " && " + command;
    std::vector<std::string> environment = failure.environment;
    environment.push_back("WINDIR=" + default_windir());
    ASSERT_TRUE(start_program(&preview, &server, "/bin/sh", {"-c", command}, environment));

    EXPECT_EQ(exit_code_within(3000), failure.code);
    const std::string output = program_output(&preview);
    // rfind from position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(output.rfind("sorvane: ", 0), 0u) << output;
    // One newline in all: a second message, from the preview or a library, would fail here.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find(failure.message), std::string::npos) << output;
}

// Failures over the host end with 255, those over the display with 1. A back buffer of 32767 by
// 32767 has 1,073,676,289 pixels, beyond 512 MB even at one byte each. The 16384 by 16384 host, a
// quarter of that with 768 MB allowed, is expected to fail later, at the window.
INSTANTIATE_TEST_SUITE_P(
    Failures, PreviewFails,
    ::testing::Values(
        failure_case{"NoHandle", NO_HOST, 0, 0, {"/p"}, {}, 0, 255, "no host window"},
        failure_case{"HandleZero", NO_HOST, 0, 0, {"/p", "0"}, {}, 0, 255, "no host window"},
        failure_case{"HandleOfAWindowThatIsGone", DESTROYED_HOST, 200, 150, {"/p", "ID"}, {}, 0, 255,
                     "does not exist"},
        failure_case{"HandleThatCannotBeAWindow", NO_HOST, 0, 0, {"/p", "-5"}, {}, 0, 255,
                     "host window -5 does not exist"},
        failure_case{"NoMemoryForTheBackBuffer", LIVE_HOST, 32767, 32767, {"/p", "ID"}, {}, 512, 255,
                     "not enough memory for the preview's 32767 by 32767 back buffer"},
        failure_case{"NoMemoryForTheWindow", LIVE_HOST, 16384, 16384, {"/p", "ID"}, {}, 768, 255,
                     "not enough memory for the preview window"},
        failure_case{"DisplayNotSet", NO_HOST, 0, 0, {"/p", "123"}, {"DISPLAY"}, 0, 1, "no X display"},
        failure_case{"DisplayUnreachable", NO_HOST, 0, 0, {"/p", "123"}, {"DISPLAY=:4999"}, 0, 1,
                     "cannot open the X display \":4999\""}),
    [](const ::testing::TestParamInfo<failure_case> &test) { return std::string(test.param.name); });

}  // namespace
