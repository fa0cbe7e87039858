// The command lines a screen-saver host may give the Windows saver, run under
// Wine: which mode each one reaches and which window owns what it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "wine_session.h"

namespace {

// Starts the saver under Wine with one set of arguments per test and judges the mode from outside:
// by exit code, output, the windows Wine lists and screenshots. Each test has its own Wine
// session, which SetUp starts and TearDown stops. Tests that need an owner or a parent first run a
// host program and pass on the window handle it prints. Waits that include a program's start use
// START_MS; waits for an end already asked for use END_MS.
const int START_MS = 30000;  // Wine's first start in a fresh prefix copy is slow
const int END_MS = 10000;  // Wine answers slowly on a busy machine
const char *const SAVER_TITLE = "Sorvane - v0.1 Screensaver";
const char *const SETTINGS_CAPTION = "Sorvane - v0.1 Screensaver Setup";

class WineCommandLine : public ::testing::Test {
protected:
    wine_session session;
    program_run run;
    program_run host;

    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    // The programs run inside the session, so they are ended before it is stopped.
    void TearDown() override
    {
        end_program(&run);
        end_program(&host);
        stop_wine_session(&session);
    }

    // Returns the window handle that the host prints in decimal, or 0 if the host cannot be
    // started. Output that stays empty also reads as 0, so callers check for 0 before using the
    // handle.
    unsigned long open_host(int width, int height)
    {
        if (!start_windows_program(&host, session, host_window_exe_path(),
                                   {std::to_string(width), std::to_string(height)}))
            return 0;
        // The line break marks the number as complete; reading earlier could give only its first
        // digits.
        wait_within([&] { return program_output(&host).find('\n') != std::string::npos; }, START_MS);
        return std::strtoul(program_output(&host).c_str(), nullptr, 10);
    }

    // The rain covers the whole screen: a host window (blue) on the screen
    // is lit too, but is no rain.
    bool rain_shown(int timeout_ms)
    {
        rgb_image shot;
        return wait_within(
            [&] {
                // A failed screenshot counts as "not yet", and the wait goes on.
                if (!take_screenshot(session.server, &shot))
                    return false;
                const rain_census census = count_rain(shot, 0, 0, 640, 480);
                // The screen has 640 * 480 = 307200 pixels, so 5000 is under 2 percent of it. The
                // lit count alone could be met by a 200 by 150 host window, which covers 30000
                // pixels; hence the second condition.
                return census.lit > 5000 && census.off_ramp == 0;
            },
            timeout_ms);
    }

    int exit_code_within(program_run *program, int timeout_ms)
    {
        // A start value no test expects. ADD_FAILURE does not leave the function, so a code is
        // returned even after a timeout.
        int code = -1000;
        if (!wait_for_windows_exit(program, timeout_ms, &code))
            ADD_FAILURE() << "the program did not end within " << wine_time_ms(timeout_ms) << " ms";
        return code;
    }
};

class WineNoMode : public WineCommandLine, public ::testing::WithParamInterface<std::vector<std::string>> {
};

TEST_P(WineNoMode, EndsWithExitCodeZeroShowingNothing)
{
    ASSERT_TRUE(start_windows_program(&run, session, saver_scr_path(), GetParam()));
    EXPECT_EQ(exit_code_within(&run, START_MS), 0);
    EXPECT_EQ(program_output(&run), "");
    // rfind with position 0 matches only at the start of the text, so this is a prefix test. It
    // catches the settings dialog too, because that caption begins with the saver title.
    for (const win32_window &window : list_windows(session))
        EXPECT_EQ(window.text.rfind(SAVER_TITLE, 0), std::string::npos) << window.text;
}

// The rows are no argument, a slash without a letter, a doubled slash, a letter that names no
// mode, and a dash followed by a slash.
INSTANTIATE_TEST_SUITE_P(Rows, WineNoMode,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"/"},
                                           std::vector<std::string>{"//s"}, std::vector<std::string>{"/x"},
                                           std::vector<std::string>{"-/s"}));

class WineFullScreenLetter : public WineCommandLine, public ::testing::WithParamInterface<std::vector<std::string>> {
};

TEST_P(WineFullScreenLetter, StartsTheFullScreenSaver)
{
    ASSERT_TRUE(start_windows_program(&run, session, saver_scr_path(), GetParam()));
    ASSERT_TRUE(rain_shown(START_MS)) << program_output(&run);
    sleep_ms(wine_time_ms(1000));  // the loop watches its input
    // The move is relative, so the pointer shifts wherever it was, and that movement has to end
    // the saver.
    ASSERT_EQ(run_on_display(session.server, "xdotool mousemove_relative 5 5"), 0);
    EXPECT_EQ(exit_code_within(&run, END_MS), 0);
}

// A capital letter after a dash, a letter with no sign before it, and a longer word that starts
// with the letter.
INSTANTIATE_TEST_SUITE_P(Rows, WineFullScreenLetter,
                         ::testing::Values(std::vector<std::string>{"-S"}, std::vector<std::string>{"s"},
                                           std::vector<std::string>{"/saver"}));

// The name becomes the end of the test's name, where GoogleTest accepts only letters, digits and
// underscores, so the arguments themselves could not serve.
struct dialog_row {
    const char *name;
    std::vector<std::string> args;
};

void PrintTo(const dialog_row &row, std::ostream *out)
{
    *out << row.name;
}

class WineSettingsLetter : public WineCommandLine, public ::testing::WithParamInterface<dialog_row> {
};

TEST_P(WineSettingsLetter, ShowsTheSettingsDialogWithoutAnOwner)
{
    ASSERT_TRUE(start_windows_program(&run, session, saver_scr_path(), GetParam().args));
    win32_window dialog;
    ASSERT_TRUE(wait_for_top_level(session, "#32770", SETTINGS_CAPTION, START_MS, &dialog)) << program_output(&run);
    // This holds for the row with a host id as well: 0x1A, which is 26, must leave the dialog
    // without an owner.
    EXPECT_EQ(dialog.owner, 0u);
    ASSERT_TRUE(send_close_box_click(session, SETTINGS_CAPTION));
    EXPECT_EQ(exit_code_within(&run, END_MS), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, WineSettingsLetter,
                         ::testing::Values(dialog_row{"SlashCapitalC", {"/C"}}, dialog_row{"DashC", {"-c"}},
                                           dialog_row{"SlashCHexHostIsNull", {"/c", "0x1A"}}),
                         [](const ::testing::TestParamInfo<dialog_row> &row) { return std::string(row.param.name); });

TEST_F(WineCommandLine, TheFullScreenSaversMessageBoxIsOwnedByTheWindowGiven)
{
    const unsigned long host_window = open_host(200, 150);
    ASSERT_NE(host_window, 0u);
    ASSERT_TRUE(start_windows_program(&run, session, saver_scr_path(), {"/s"}));
    // The first saver must be raining before the second starts, since the message box is the
    // second one's answer to finding a saver already running.
    ASSERT_TRUE(rain_shown(START_MS)) << program_output(&run);

    // A local run that TearDown does not know of, so the test ends it itself.
    program_run second;
    ASSERT_TRUE(start_windows_program(&second, session, saver_scr_path(), {"/s", std::to_string(host_window)}));
    win32_window box;
    ASSERT_TRUE(wait_for_top_level(session, "#32770", SAVER_TITLE, START_MS, &box)) << program_output(&second);
    EXPECT_EQ(box.owner, host_window);
    end_program(&second);
}

TEST_F(WineCommandLine, ACapitalPStartsThePreviewInTheWindowGiven)
{
    const unsigned long host_window = open_host(200, 150);
    ASSERT_NE(host_window, 0u);
    ASSERT_TRUE(start_windows_program(&run, session, saver_scr_path(), {"/P", std::to_string(host_window)}));
    // Filled anew on each poll, and still holding the list that ended the wait when it is checked
    // below.
    std::vector<win32_window> children;
    ASSERT_TRUE(wait_within(
        [&] {
            children = children_of(list_windows(session), host_window);
            return !children.empty();
        },
        START_MS))
        << program_output(&run);
    EXPECT_EQ(children[0].class_name, "sspreview");
    // A preview keeps running in its host, unlike the modes that show nothing and exit.
    EXPECT_TRUE(still_running(&run));
}

}  // namespace
