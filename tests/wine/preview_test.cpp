// The Windows saver's preview (sorvane.scr /p HWND) under Wine, inside a
// window of the tests' own Win32 host program.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "e2e_support.h"
#include "wine_session.h"

namespace {

const int START_MS = 30000;  // Wine's first start in a fresh prefix copy is slow
const int END_MS = 10000;  // Wine answers slowly on a busy machine
const int PAINT_MS = 3000;                  // the preview paints every 15 ms
const unsigned long WS_CHILD_VISIBLE = 0x50000000;  // WS_CHILD | WS_VISIBLE

class WinePreview : public ::testing::Test {
protected:
    wine_session session;
    program_run host;
    program_run preview;
    std::string host_id;

    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    void TearDown() override
    {
        end_program(&preview);
        end_program(&host);
        stop_wine_session(&session);
    }

    // Opens a host window of the given size at the screen's top-left corner.
    ::testing::AssertionResult open_host(int width, int height)
    {
        if (!start_windows_program(&host, session, host_window_exe_path(),
                                   {std::to_string(width), std::to_string(height)}))
            return ::testing::AssertionFailure() << "cannot start the host program";
        const bool printed = wait_within([&] { return program_output(&host).find('\n') != std::string::npos; },
                                        START_MS);
        std::string output = program_output(&host);
        output = output.substr(0, output.find_first_of("\r\n"));
        if (!printed || output.empty() || output.find_first_not_of("0123456789") != std::string::npos)
            return ::testing::AssertionFailure() << "the host did not give its HWND: " << program_output(&host);
        host_id = output;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult start_preview(const std::vector<std::string> &args)
    {
        if (!start_windows_program(&preview, session, saver_scr_path(), args))
            return ::testing::AssertionFailure() << "cannot start the preview";
        return ::testing::AssertionSuccess();
    }

    // Waits until the host holds the preview's window.
    ::testing::AssertionResult preview_window_made(std::vector<win32_window> *children)
    {
        const bool made = wait_within(
            [&] {
                *children = host_children();
                return !children->empty();
            },
            START_MS);
        if (!made)
            return ::testing::AssertionFailure() << "no preview window in the host: " << program_output(&preview);
        return ::testing::AssertionSuccess();
    }

    // The windows inside the host, as Windows lists them.
    std::vector<win32_window> host_children()
    {
        return children_of(list_windows(session), std::stoul(host_id));
    }

    int exit_code_within(program_run *run, int timeout_ms)
    {
        int code = -1000;
        if (!wait_for_windows_exit(run, timeout_ms, &code))
            ADD_FAILURE() << "the program did not end within " << wine_time_ms(timeout_ms) << " ms";
        return code;
    }
};

// "No GDI Preview", 14 glyphs of the 8-by-8 font with their top-left corner
// at left, top: pure red on black, and nothing of the host's blue left
// uncovered in the width-by-height rectangle at the screen's top-left corner.
::testing::AssertionResult shows_the_notice(const rgb_image &shot, int width, int height, int left, int top)
{
    const notice_census notice = count_notice(shot, 0, 0, width, height);
    if (notice.other == 0 && notice.left == left && notice.top == top && notice.right <= left + 112 - 1 &&
        notice.right >= left + 112 - 8 && notice.bottom <= top + 7 && notice.red > 14 * 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "red pixels " << notice.red << " at x " << notice.left << "-"
                                         << notice.right << ", y " << notice.top << "-" << notice.bottom << ", "
                                         << notice.other << " pixels neither red nor black; expected the notice at x "
                                         << left << ", y " << top;
}

struct picture_case {
    const char *name;
    int width;
    int height;
    bool colon;         // "/p:HWND" instead of "/p HWND"
    bool without_font;  // no mrs2.ttf in the Windows directory
    int left;           // where the 112-pixel-wide notice starts
    int top;
};

void PrintTo(const picture_case &shape, std::ostream *out)
{
    *out << shape.name;
}

class WinePreviewPicture : public WinePreview, public ::testing::WithParamInterface<picture_case> {
};

TEST_P(WinePreviewPicture, ShowsNoGdiPreviewInRedCentredInAChildWindowThatCoversTheHost)
{
    const picture_case &shape = GetParam();
    if (shape.without_font) {
        ASSERT_EQ(unlink((windows_directory(session) + "/mrs2.ttf").c_str()), 0);
    }
    ASSERT_TRUE(open_host(shape.width, shape.height));
    ASSERT_TRUE(start_preview(shape.colon ? std::vector<std::string>{"/p:" + host_id}
                                          : std::vector<std::string>{"/p", host_id}));
    std::vector<win32_window> children;
    ASSERT_TRUE(preview_window_made(&children));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].class_name, "sspreview");
    EXPECT_EQ(children[0].x, 0);
    EXPECT_EQ(children[0].y, 0);
    EXPECT_EQ(children[0].width, shape.width);
    EXPECT_EQ(children[0].height, shape.height);
    EXPECT_NE(children[0].style & WS_CHILD_VISIBLE, 0u);

    // Wine 8 shows nothing that a process paints in a child window of
    // another process's window: it gives such a child no surface of its own,
    // so the host's window keeps its own picture.
    rgb_image shot;
    const bool painted = wait_within(
        [&] {
            return take_screenshot(session.server, &shot) &&
                   count_notice(shot, 0, 0, shape.width, shape.height).red > 0;
        },
        PAINT_MS);
    EXPECT_TRUE(still_running(&preview));
    if (!painted)
        GTEST_SKIP() << "Wine shows no painting of another process's child window (the desktop host's test "
                        "checks the painting)";

    EXPECT_TRUE(shows_the_notice(shot, shape.width, shape.height, shape.left, shape.top));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WinePreviewPicture,
    ::testing::Values(picture_case{"Host200x150", 200, 150, false, false, 44, 75},
                      picture_case{"Width151", 151, 150, false, false, 19, 75},
                      picture_case{"OddHeight", 200, 101, false, false, 44, 50},
                      picture_case{"ColonBeforeTheHandle", 200, 150, true, false, 44, 75},
                      picture_case{"WithoutTheFontFile", 200, 150, false, true, 44, 75}),
    [](const ::testing::TestParamInfo<picture_case> &test) { return std::string(test.param.name); });

// Wine 8 paints no child window of another process's window (above), but a
// child of the desktop window is one of the desktop's own windows: given the
// desktop as its host, the preview stands as a window of its own that covers
// the screen, and its painting can be seen. The tests' host window (blue,
// behind it) keeps the session, and so its desktop window's number, alive.
TEST_F(WinePreview, PaintsNoGdiPreviewInRedOnBlackOverTheWholeDesktopItIsGiven)
{
    ASSERT_TRUE(open_host(640, 480));
    int code = -1000;
    std::string desktop = run_windows_program(session, window_probe_exe_path(), {"desktop"}, &code);
    desktop = desktop.substr(0, desktop.find_first_of("\r\n"));
    ASSERT_EQ(code, 0);
    ASSERT_FALSE(desktop.empty());
    ASSERT_NE(desktop, host_id);
    ASSERT_TRUE(start_preview({"/p", desktop}));

    win32_window window;
    ASSERT_TRUE(wait_for_top_level(session, "sspreview", "", START_MS, &window)) << program_output(&preview);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);

    rgb_image shot;
    wait_within([&] { return take_screenshot(session.server, &shot) && count_notice(shot, 0, 0, 640, 480).other == 0; },
                PAINT_MS);
    EXPECT_TRUE(shows_the_notice(shot, 640, 480, 264, 240));
    EXPECT_TRUE(still_running(&preview));

    run_windows_program(session, host_window_exe_path(), {"--close", std::to_string(window.handle)}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(exit_code_within(&preview, END_MS), 0) << program_output(&preview);
    EXPECT_TRUE(still_running(&host));
}

enum ending_kind { HOST_DESTROYS_ITS_WINDOW, PREVIEW_WINDOW_CLOSED };

struct ending {
    const char *name;
    ending_kind kind;
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class WinePreviewEndsWhen : public WinePreview, public ::testing::WithParamInterface<ending> {
};

TEST_P(WinePreviewEndsWhen, ItsWindowGoesAndItExitsWithZero)
{
    ASSERT_TRUE(open_host(200, 150));
    ASSERT_TRUE(start_preview({"/p", host_id}));
    std::vector<win32_window> children;
    ASSERT_TRUE(preview_window_made(&children));
    int code = -1000;
    switch (GetParam().kind) {
    case HOST_DESTROYS_ITS_WINDOW:
        run_windows_program(session, host_window_exe_path(), {"--destroy", host_id}, &code);
        ASSERT_EQ(code, 0);
        break;
    case PREVIEW_WINDOW_CLOSED: {
        ASSERT_EQ(children.size(), 1u);
        run_windows_program(session, host_window_exe_path(), {"--close", std::to_string(children[0].handle)},
                            &code);
        ASSERT_EQ(code, 0);
        break;
    }
    }
    EXPECT_EQ(exit_code_within(&preview, END_MS), 0) << program_output(&preview);
    if (GetParam().kind == PREVIEW_WINDOW_CLOSED) {
        EXPECT_TRUE(still_running(&host));
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, WinePreviewEndsWhen,
                         ::testing::Values(ending{"HostDestroysItsWindow", HOST_DESTROYS_ITS_WINDOW},
                                           ending{"OnlyThePreviewWindowIsClosed", PREVIEW_WINDOW_CLOSED}),
                         [](const ::testing::TestParamInfo<ending> &test) { return std::string(test.param.name); });

enum host_kind { NO_HOST, DESTROYED_HOST };

struct failure_case {
    const char *name;
    host_kind host;
    std::vector<std::string> args;  // "HWND" stands for the host's handle
};

void PrintTo(const failure_case &failure, std::ostream *out)
{
    *out << failure.name;
}

class WinePreviewFails : public WinePreview, public ::testing::WithParamInterface<failure_case> {
};

TEST_P(WinePreviewFails, EndsWithMinusOne)
{
    const failure_case &failure = GetParam();
    if (failure.host == DESTROYED_HOST) {
        ASSERT_TRUE(open_host(200, 150));
        int code = -1000;
        run_windows_program(session, host_window_exe_path(), {"--destroy", host_id}, &code);
        ASSERT_EQ(code, 0);
        ASSERT_EQ(exit_code_within(&host, END_MS), 0);
    }
    std::vector<std::string> args = failure.args;
    for (std::string &arg : args)
        if (arg == "HWND") {
            arg = host_id;
        }
    ASSERT_TRUE(start_preview(args));
    EXPECT_EQ(exit_code_within(&preview, START_MS), 255) << program_output(&preview);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WinePreviewFails,
    ::testing::Values(failure_case{"NoHandle", NO_HOST, {"/p"}}, failure_case{"HandleZero", NO_HOST, {"/p", "0"}},
                      failure_case{"HandleOfAWindowThatIsGone", DESTROYED_HOST, {"/p", "HWND"}},
                      failure_case{"HandleThatCannotBeAWindow", NO_HOST, {"/p", "-5"}},
                      failure_case{"HexadecimalHandleIsNoHandle", NO_HOST, {"/p", "0x1A"}}),
    [](const ::testing::TestParamInfo<failure_case> &test) { return std::string(test.param.name); });

}  // namespace
