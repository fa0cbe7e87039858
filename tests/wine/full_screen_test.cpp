// The Windows saver full screen (sorvane.scr /s) under Wine on a private
// Xvfb of 640x480x16, watched in screenshots and ended as a person would.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e_support.h"
#include "wine_session.h"

namespace {

const int START_MS = 30000;  // Wine's first start in a fresh prefix copy is slow
const int END_MS = 10000;  // Wine answers slowly on a busy machine
const char *const SAVER_TITLE = "Sorvane - v0.1 Screensaver";

class WineFullScreen : public ::testing::Test {
protected:
    wine_session session;
    program_run saver;

    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    void TearDown() override
    {
        end_program(&saver);
        stop_wine_session(&session);
    }

    // Starts the saver and waits for its first frames on the screen.
    ::testing::AssertionResult start_saver(program_run *run)
    {
        if (!start_windows_program(run, session, saver_scr_path(), {"/s"}))
            return ::testing::AssertionFailure() << "cannot start the saver";
        rgb_image shot;
        const bool shown = wait_within(
            [&] {
                return !still_running(run) ||
                       (take_screenshot(session.server, &shot) && count_rain(shot, 0, 0, 640, 480).lit > 0);
            },
            START_MS);
        if (!still_running(run))
            return ::testing::AssertionFailure() << "the saver ended at start: " << program_output(run);
        if (!shown)
            return ::testing::AssertionFailure() << "nothing on the screen";
        sleep_ms(wine_time_ms(1000));  // the rain fills the screen, the loop watches its input
        return ::testing::AssertionSuccess();
    }

    int exit_code_within(program_run *run, int timeout_ms)
    {
        int code = -1000;
        if (!wait_for_windows_exit(run, timeout_ms, &code))
            ADD_FAILURE() << "the program did not end within " << wine_time_ms(timeout_ms) << " ms";
        return code;
    }

    // Waits for the saver's message box; true when it says that and has one
    // button, OK, given through `ok`.
    ::testing::AssertionResult wait_for_message_box(const program_run *run, const std::string &message,
                                                    win32_window *ok)
    {
        win32_window box;
        if (!wait_for_top_level(session, "#32770", SAVER_TITLE, 20000, &box))
            return ::testing::AssertionFailure() << "no message box: " << program_output(run);
        std::string why;
        if (!message_box_parts(session, box, message, ok, &why))
            return ::testing::AssertionFailure() << why;
        return ::testing::AssertionSuccess();
    }

    bool click(const win32_window &window)
    {
        return run_on_display(session.server, "xdotool mousemove " + std::to_string(window.centre_x()) + " " +
                                                  std::to_string(window.centre_y()) + " click 1") == 0;
    }

    // The X window Wine made for the saver's window.
    std::string saver_x_window()
    {
        return x_window_named(session, SAVER_TITLE);
    }

    // Without a window manager nothing gives the saver's window the keyboard
    // focus, and its input devices are only taken once Wine has made it the
    // active window; a person's click would do that, but would also end the
    // saver. So the focus is set directly, and the input waits until Wine
    // reports the saver's window active and a moment has passed for the
    // saver to take its devices.
    ::testing::AssertionResult focus_saver(const std::string &x_window)
    {
        if (run_on_display(session.server, "xdotool windowfocus --sync " + x_window) != 0)
            return ::testing::AssertionFailure() << "cannot focus the saver's window";
        if (!wait_within([&] { return foreground_text(session) == SAVER_TITLE; }, END_MS))
            return ::testing::AssertionFailure() << "Wine never made the saver's window active; the active one is \""
                                                 << foreground_text(session) << "\"";
        sleep_ms(1000);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WineFullScreen, ShowsRainInTheRampColoursThatChangesFromFrameToFrame)
{
    ASSERT_TRUE(start_saver(&saver));
    rgb_image first, second;
    ASSERT_TRUE(take_screenshot(session.server, &first));
    sleep_ms(300);
    ASSERT_TRUE(take_screenshot(session.server, &second));
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);

    const rain_census census = count_rain(first, 0, 0, 640, 480);
    EXPECT_GT(census.lit, 5000) << "the screen is nearly black";
    EXPECT_EQ(census.off_ramp, 0);
    EXPECT_GT(census.brightest, 50) << "no column foot is drawn in the brightest shade";
    EXPECT_NE(first.pixels, second.pixels) << "the rain does not move";
    EXPECT_TRUE(still_running(&saver));
}

TEST_F(WineFullScreen, ShowsFontNotFoundInRedWhenTheFontIsMissing)
{
    ASSERT_EQ(unlink((windows_directory(session) + "/mrs2.ttf").c_str()), 0);
    ASSERT_TRUE(start_saver(&saver));
    rgb_image image;
    ASSERT_TRUE(take_screenshot(session.server, &image));

    // 14 characters of the 8-pixel built-in font, centred on x = 320, top at 240.
    const notice_census notice = count_notice(image, 0, 0, 640, 480);
    EXPECT_EQ(notice.other, 0);
    EXPECT_GE(notice.left, 264);
    EXPECT_LE(notice.left, 265);
    EXPECT_LE(notice.right, 264 + 112 - 1);
    EXPECT_GE(notice.right, 264 + 112 - 8);
    EXPECT_EQ(notice.top, 240);
    EXPECT_LE(notice.bottom, 247);
    EXPECT_TRUE(still_running(&saver));
}

struct ending {
    const char *name;
    bool focus_first;     // the input goes to the focused window
    const char *command;  // run on the display
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class WineEndsOn : public WineFullScreen, public ::testing::WithParamInterface<ending> {
};

TEST_P(WineEndsOn, EndsWithExitCodeZero)
{
    ASSERT_TRUE(start_saver(&saver));
    const std::string window = saver_x_window();
    ASSERT_FALSE(window.empty());
    if (GetParam().focus_first) {
        ASSERT_TRUE(focus_saver(window));
    }
    ASSERT_EQ(run_on_display(session.server, GetParam().command), 0);
    EXPECT_EQ(exit_code_within(&saver, END_MS), 0) << program_output(&saver);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, WineEndsOn,
    ::testing::Values(ending{"Key", true, "xdotool key a"}, ending{"FunctionKey", true, "xdotool key F5"},
                      ending{"MouseMoveAcross", false, "xdotool mousemove_relative 5 0"},
                      ending{"MouseMoveDown", false, "xdotool mousemove_relative 0 5"},
                      ending{"MouseButton", true, "xdotool mousedown 1 sleep 0.2 mouseup 1"},
                      ending{"SwitchAway", true,
                             "xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')"}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

TEST_F(WineFullScreen, ModifierKeysAloneAndTheWheelDoNotEndIt)
{
    ASSERT_TRUE(start_saver(&saver));
    const std::string window = saver_x_window();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(focus_saver(window));
    for (const char *command : {"xdotool key shift", "xdotool key ctrl", "xdotool key alt", "xdotool key super",
                                "xdotool key Caps_Lock", "xdotool key Caps_Lock", "xdotool click 4",
                                "xdotool click 5"}) {
        ASSERT_EQ(run_on_display(session.server, command), 0);
        sleep_ms(300);
        ASSERT_TRUE(still_running(&saver)) << command << " ended the saver";
    }
    ASSERT_EQ(run_on_display(session.server, "xdotool key space"), 0);
    EXPECT_EQ(exit_code_within(&saver, END_MS), 0);
}

TEST_F(WineFullScreen, ASecondStartSaysUnableToInitializeAndExitsWithMinusOneWhileTheFirstGoesOn)
{
    ASSERT_TRUE(start_saver(&saver));
    program_run second;
    ASSERT_TRUE(start_windows_program(&second, session, saver_scr_path(), {"/s"}));

    win32_window ok;
    ASSERT_TRUE(wait_for_message_box(&second, "Unable to Initialize", &ok));
    EXPECT_TRUE(still_running(&second));
    EXPECT_TRUE(still_running(&saver));

    // The answer: a click on OK, over the first saver's picture. Moving the
    // mouse there ends the first saver too, as any mouse move does.
    ASSERT_TRUE(click(ok));
    EXPECT_EQ(exit_code_within(&second, END_MS), 255);  // -1
    end_program(&second);
    EXPECT_EQ(exit_code_within(&saver, END_MS), 0);
}

// Allegro's numbers for its DirectDraw drivers (allegro/platform/alwin.h).
constexpr int allegro_id(char a, char b, char c, char d)
{
    return a << 24 | b << 16 | c << 8 | d;
}
const int GFX_DIRECTX_ACCEL = allegro_id('D', 'X', 'A', 'C');
const int GFX_DIRECTX_SOFT = allegro_id('D', 'X', 'S', 'O');
const int GFX_DIRECTX_SAFE = allegro_id('D', 'X', 'S', 'A');

std::string request(int driver)
{
    return std::to_string(driver) + " 640 480 0 0";
}

TEST_F(WineFullScreen, WhenNoDriverSetsTheModeEachIsTriedInTurnAndAMessageSaysSo)
{
    ASSERT_TRUE(start_windows_program(&saver, session, saver_without_graphics_modes_scr_path(), {"/s"}));
    win32_window ok;
    ASSERT_TRUE(wait_for_message_box(&saver, "Unable to Set Graphics Mode !", &ok));
    // Accelerated first, then unaccelerated, then the safest; nothing else.
    EXPECT_EQ(graphics_mode_requests(program_output(&saver)),
              (std::vector<std::string>{request(GFX_DIRECTX_ACCEL), request(GFX_DIRECTX_SOFT),
                                        request(GFX_DIRECTX_SAFE)}));

    ASSERT_TRUE(click(ok));
    EXPECT_EQ(exit_code_within(&saver, END_MS), 255);  // -1
}

}  // namespace
