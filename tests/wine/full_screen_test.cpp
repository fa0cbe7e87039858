// The Windows saver full screen (sorvane.scr /s) under Wine on a private
// Xvfb of 640x480x16, or of two such monitors side by side, watched in
// screenshots and ended as a person would.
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

    void SetUp() override { start_session(1); }

    // One monitor of 640x480, or that many side by side, the first the
    // primary, as Wine must report them.
    void start_session(int monitors)
    {
        if (monitors == 1) {
            ASSERT_TRUE(start_wine_session(&session));
            return;
        }
        ASSERT_TRUE(start_wine_session_on_monitors(&session, "640x480x16", monitors));
        // The pointer starts on the seam, on the second monitor. Wine keeps
        // a full-screen saver's pointer on the saver's monitor and reports
        // the jump that makes as a move of the mouse, which ends a saver
        // that has already taken its start position (seen with the 32-bit
        // build, whose start is slow); Windows counts only the mouse's own
        // motion. The pointer is put on the primary monitor, where no jump
        // happens.
        ASSERT_EQ(run_on_display(session.server, "xdotool mousemove 320 240"), 0);
        const std::vector<win32_monitor> found = list_monitors(session);
        ASSERT_EQ(static_cast<int>(found.size()), monitors) << "Wine does not see the monitors";
        for (int index = 0; index < monitors; index++) {
            const win32_monitor &monitor = found[static_cast<std::size_t>(index)];
            EXPECT_EQ(monitor.left, 640 * index);
            EXPECT_EQ(monitor.top, 0);
            EXPECT_EQ(monitor.right, 640 * (index + 1));
            EXPECT_EQ(monitor.bottom, 480);
            EXPECT_EQ(monitor.primary, index == 0);
        }
    }
    void TearDown() override
    {
        end_program(&saver);
        stop_wine_session(&session);
    }

    // Starts the saver and waits for its first frames on the (primary) screen.
    ::testing::AssertionResult start_saver(program_run *run, const std::string &scr = saver_scr_path())
    {
        if (!start_windows_program(run, session, scr, {"/s"}))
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
                                                    win32_window *ok, win32_window *found_box = nullptr)
    {
        win32_window box;
        if (!wait_for_top_level(session, "#32770", SAVER_TITLE, 20000, &box))
            return ::testing::AssertionFailure() << "no message box: " << program_output(run);
        std::string why;
        if (!message_box_parts(session, box, message, ok, &why))
            return ::testing::AssertionFailure() << why;
        if (found_box != nullptr)
            *found_box = box;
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
    int monitors = 1;     // of 640x480 side by side; the saver's picture is on the first
};

void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class WineEndsOn : public WineFullScreen, public ::testing::WithParamInterface<ending> {
protected:
    void SetUp() override { start_session(GetParam().monitors); }
};

// The covers of the monitors besides the primary, as Wine lists them.
std::vector<win32_window> monitor_covers(const wine_session &session)
{
    std::vector<win32_window> covers;
    for (const win32_window &window : list_windows(session))
        if (window.top_level && window.class_name == "sscover")
            covers.push_back(window);
    return covers;
}

TEST_P(WineEndsOn, EndsWithExitCodeZero)
{
    ASSERT_TRUE(start_saver(&saver));
    // Every monitor but the primary has its cover; one monitor has none.
    const std::vector<win32_window> covers = monitor_covers(session);
    ASSERT_EQ(static_cast<int>(covers.size()), GetParam().monitors - 1);
    for (std::size_t index = 0; index < covers.size(); index++) {
        EXPECT_EQ(covers[index].x, 640 * static_cast<int>(index + 1));
        EXPECT_EQ(covers[index].y, 0);
        EXPECT_EQ(covers[index].width, 640);
        EXPECT_EQ(covers[index].height, 480);
    }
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
                      // Pressed and released at once: both reach the saver
                      // in one read of the mouse.
                      ending{"MouseClick", true, "xdotool click 1"},
                      ending{"SwitchAway", true,
                             "xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')"}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

// The same endings with a second monitor, which a cover keeps black: the
// cover takes neither the keyboard nor the mouse from the saver.
INSTANTIATE_TEST_SUITE_P(
    EndingsOnTwoMonitors, WineEndsOn,
    ::testing::Values(ending{"Key", true, "xdotool key a", 2},
                      ending{"MouseMoveAcross", false, "xdotool mousemove_relative 5 0", 2},
                      // The full-screen mouse keeps the pointer on the
                      // saver's monitor: a jump straight to a place on the
                      // second stops at the edge, or moves nothing when the
                      // pointer is there already. A person's move towards
                      // the second reaches the saver as motion.
                      ending{"MouseMoveTowardsTheSecondMonitor", false, "xdotool mousemove_relative 640 0", 2},
                      ending{"MouseButton", true, "xdotool mousedown 1 sleep 0.2 mouseup 1", 2},
                      ending{"SwitchAway", true,
                             "xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')", 2}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

// Two monitors of 640x480 side by side, a blue window of a program on the
// second: what a person would have left there.
class WineTwoMonitors : public WineFullScreen {
protected:
    program_run desktop;

    void SetUp() override
    {
        start_session(2);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(start_windows_program(&desktop, session, host_window_exe_path(), {"640", "480", "640", "0"}));
        ASSERT_TRUE(wait_within([&] { return second_monitor_is(rgb{0, 0, 255}); }, START_MS))
            << "the window on the second monitor never showed";
    }
    void TearDown() override
    {
        end_program(&desktop);
        WineFullScreen::TearDown();
    }

    // Whether every pixel of the second monitor has that colour; how many do
    // not, in *others.
    bool second_monitor_is(rgb colour, int *others = nullptr)
    {
        rgb_image image;
        if (!take_screenshot(session.server, &image) || image.width != 1280)
            return false;
        int wrong = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 640; x < 1280; x++) {
                const rgb pixel = pixel_at(image, x, y);
                if (pixel.red != colour.red || pixel.green != colour.green || pixel.blue != colour.blue)
                    wrong++;
            }
        if (others != nullptr)
            *others = wrong;
        return wrong == 0;
    }
};

TEST_F(WineTwoMonitors, TheSecondMonitorIsBlackWhileTheRainShowsOnThePrimaryAndItsWindowIsBackAfterAKey)
{
    ASSERT_TRUE(start_saver(&saver));
    rgb_image image;
    ASSERT_TRUE(take_screenshot(session.server, &image));
    const rain_census rain = count_rain(image, 0, 0, 640, 480);
    EXPECT_GT(rain.lit, 5000) << "the primary monitor is nearly black";
    EXPECT_EQ(rain.off_ramp, 0);
    int lit = 0;
    EXPECT_TRUE(second_monitor_is(rgb{0, 0, 0}, &lit)) << lit << " pixels of the second monitor are not black";
    // The saver's window keeps the activation, and the run goes on.
    EXPECT_EQ(foreground_text(session), SAVER_TITLE);
    sleep_ms(2000);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);

    const std::string window = saver_x_window();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(focus_saver(window));
    ASSERT_EQ(run_on_display(session.server, "xdotool key a"), 0);
    EXPECT_EQ(exit_code_within(&saver, END_MS), 0) << program_output(&saver);
    EXPECT_TRUE(wait_within([&] { return second_monitor_is(rgb{0, 0, 255}, &lit); }, END_MS))
        << lit << " pixels of the second monitor do not show its window again";
}

TEST_F(WineTwoMonitors, TheSecondMonitorShowsItsWindowAgainAsSoonAsTheRunEnds)
{
    // This saver's end, once its loop is over, lasts ten seconds longer.
    const int SLOW_END_MS = 10000;
    ASSERT_TRUE(start_saver(&saver, saver_slow_end_scr_path()));
    ASSERT_TRUE(second_monitor_is(rgb{0, 0, 0}));
    const std::string window = saver_x_window();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(focus_saver(window));
    ASSERT_EQ(run_on_display(session.server, "xdotool key a"), 0);
    ASSERT_TRUE(wait_within([&] { return program_output(&saver).find("the run ends") != std::string::npos; },
                            END_MS))
        << program_output(&saver);

    // The window on the second monitor shows again while the run still ends.
    int others = 0;
    bool uncovered = false;
    bool ending = true;
    wait_within(
        [&] {
            ending = still_running(&saver);
            uncovered = ending && second_monitor_is(rgb{0, 0, 255}, &others) && still_running(&saver);
            return uncovered || !ending;
        },
        SLOW_END_MS / 2);
    EXPECT_TRUE(ending) << "the run ended before the second monitor showed its window again";
    EXPECT_TRUE(uncovered) << others << " pixels of the second monitor stay covered while the run ends";
    EXPECT_EQ(exit_code_within(&saver, SLOW_END_MS + END_MS), 0) << program_output(&saver);
}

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

    // A person answers with a click on OK, over the first saver's picture.
    // Moving the mouse there ends the first saver, as any mouse move does.
    // The saver holds the mouse while it runs, so the click may have been
    // its own alone: then the box takes the next one.
    ASSERT_TRUE(click(ok));
    EXPECT_EQ(exit_code_within(&saver, END_MS), 0);
    int code = -1000;
    if (!wait_for_exit(&second, 2000, &code)) {
        ASSERT_TRUE(click(ok));
        code = exit_code_within(&second, END_MS);
    }
    EXPECT_EQ(code, 255);  // -1
}

// Whether the message box's text is drawn: its part of the box shows the
// box's light face (taken just left of it, in the box's margin) with dark
// glyphs on it, not the saver's picture.
::testing::AssertionResult text_drawn(const rgb_image &shot, const win32_window &text)
{
    const rgb face = pixel_at(shot, text.x - 2, text.y + text.height / 2);
    if (face.red + face.green + face.blue < 3 * 150)
        return ::testing::AssertionFailure() << "no light face beside the text: " << face.red << "," << face.green
                                             << "," << face.blue;
    int face_pixels = 0;
    int glyph_pixels = 0;
    for (int y = text.y; y < text.y + text.height; y++)
        for (int x = text.x; x < text.x + text.width; x++) {
            const rgb colour = pixel_at(shot, x, y);
            if (colour.red == face.red && colour.green == face.green && colour.blue == face.blue)
                face_pixels++;
            else if (colour.red + colour.green + colour.blue < 3 * 100)
                glyph_pixels++;
        }
    if (face_pixels * 2 < text.width * text.height || glyph_pixels < 50)
        return ::testing::AssertionFailure() << "the text's place holds " << face_pixels << " face and "
                                             << glyph_pixels << " glyph pixels of " << text.width * text.height;
    return ::testing::AssertionSuccess();
}

// The box of a second start must not take the activation from the running
// saver: that counts as a switch away and ends it. The first saver is looked
// at well after the box appeared and again well after the box was closed
// (closed as a program closes it, without moving the mouse); a key then ends
// it as ever.
TEST_F(WineFullScreen, ASecondStartsBoxShowsItsTextAndLeavesTheFirstRunning)
{
    const int LOOK_AFTER_MS = 5000;
    ASSERT_TRUE(start_saver(&saver));
    const std::string window = saver_x_window();
    ASSERT_FALSE(window.empty());
    program_run second;
    ASSERT_TRUE(start_windows_program(&second, session, saver_scr_path(), {"/s"}));

    win32_window ok, box;
    ASSERT_TRUE(wait_for_message_box(&second, "Unable to Initialize", &ok, &box));
    sleep_ms(LOOK_AFTER_MS);
    EXPECT_TRUE(still_running(&saver)) << "the first saver ended while the box was up: " << program_output(&saver);
    EXPECT_TRUE(still_running(&second));
    win32_window text;
    for (const win32_window &part : children_of(list_windows(session), box.handle))
        if (part.text == "Unable to Initialize")
            text = part;
    rgb_image shot;
    ASSERT_TRUE(take_screenshot(session.server, &shot));
    EXPECT_TRUE(text_drawn(shot, text));

    int code = -1000;
    run_windows_program(session, host_window_exe_path(), {"--close", std::to_string(box.handle)}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(exit_code_within(&second, END_MS), 255);  // -1
    end_program(&second);
    sleep_ms(LOOK_AFTER_MS);
    ASSERT_TRUE(still_running(&saver)) << "the first saver ended after the box was closed: "
                                       << program_output(&saver);

    ASSERT_TRUE(focus_saver(window));
    ASSERT_EQ(run_on_display(session.server, "xdotool key a"), 0);
    EXPECT_EQ(exit_code_within(&saver, END_MS), 0) << program_output(&saver);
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
