// The full-screen saver, run for real on Xvfb and ended as a person would.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <allegro.h>

#include "dialog_look.h"
#include "e2e_support.h"
#include "host_windows.h"
#include "x_inspection.h"

namespace {

// Runs the real saver as a separate process on an X server of its own, acts on it with typed keys,
// mouse events and signals, and judges it by screenshots, window properties, standard error and
// exit codes. The fixture holds the server and the main run. A test starts the saver, through the
// fixture's helper or directly when it needs another binary or environment, then provokes
// something and waits for the exit with a time limit. Tests of a second start keep that other run
// themselves. The parameterised fixtures reuse all this for the ways of ending and for larger
// screens.
const int START_MS = 1500;  // time for the saver to show its first frames

// The saver's run is kept here rather than in the tests so that TearDown still ends it when an
// ASSERT leaves a test early.
class FullScreen : public ::testing::Test {
protected:
    x_server server;
    program_run saver;

    void SetUp() override { ASSERT_TRUE(start_x_server(&server, "640x480x16")); }
    void TearDown() override
    {
        // The saver is a client of the server, so it is ended first; the other way round it would
        // lose its display while still running.
        end_program(&saver);
        stop_x_server(&server);
    }

    ::testing::AssertionResult start_saver(const std::string &windir = default_windir())
    {
        // The saver looks for its font, mrs2.ttf, in the directory WINDIR names, so a test chooses
        // between rain and the font notice by what it passes here.
        if (!start_program(&saver, &server, sorvane_path(), {"/s"}, {"WINDIR=" + windir}))
            return ::testing::AssertionFailure() << "cannot start the saver";
        sleep_ms(START_MS);
        // Success means only that the process is still alive after the wait, not that rain is
        // showing: a start without a usable font passes as well, and the font tests rely on that.
        if (!still_running(&saver))
            return ::testing::AssertionFailure() << "the saver ended at start: " << program_output(&saver);
        return ::testing::AssertionSuccess();
    }

    int exit_code_within(int timeout_ms)
    {
        // No exit status can be -1000, since they run from 0 to 255, so after a timeout the
        // caller's comparison fails too. ADD_FAILURE is used because ASSERT macros cannot return
        // from a function with a result.
        int code = -1000;
        if (!wait_for_exit(&saver, timeout_ms, &code))
            ADD_FAILURE() << "the saver did not end within " << timeout_ms << " ms";
        return code;
    }
};

TEST_F(FullScreen, ShowsRainInTheRampColoursThatChangesFromFrameToFrame)
{
    ASSERT_TRUE(start_saver());
    rgb_image first, second;
    ASSERT_TRUE(take_screenshot(server, &first));
    sleep_ms(300);
    ASSERT_TRUE(take_screenshot(server, &second));
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);

    // The census takes in the whole frame, 307200 pixels, so the 5000 lit ones asked for are under
    // 2 percent: enough to tell rain from a black screen without depending on where the columns
    // happen to be.
    const rain_census census = count_rain(first, 0, 0, 640, 480);
    EXPECT_GT(census.lit, 5000) << "the screen is nearly black";
    EXPECT_EQ(census.off_ramp, 0);
    EXPECT_GT(census.brightest, 50) << "no column foot is drawn in the brightest shade";
    EXPECT_NE(first.pixels, second.pixels) << "the rain does not move";
    EXPECT_TRUE(still_running(&saver));
}

TEST_F(FullScreen, ShowsFontNotFoundInRedWhenTheFontIsMissing)
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array, and the
    // expected message below can be built from it. The directory stays empty, which is what makes
    // the font missing.
    char empty_windir[] = "/tmp/sorvane-e2e-windir-XXXXXX";
    ASSERT_NE(mkdtemp(empty_windir), nullptr);
    ASSERT_TRUE(start_saver(empty_windir));
    rgb_image image;
    ASSERT_TRUE(take_screenshot(server, &image));
    // The directory can go now because the screenshot shows a saver that has already looked for
    // its font; the path in the array is still needed for the message.
    rmdir(empty_windir);
    // Standard error names the file it looked for.
    EXPECT_EQ(program_output(&saver), "sorvane: Font Not Found: cannot load the rain font \"" +
                                          std::string(empty_windir) + "/mrs2.ttf\": No such file or directory\n");

    // "Font Not Found" in Allegro's 8-pixel font, 112 pixels wide, centred on
    // x = 320 with its top at 240: pure red exactly where the font has ink.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // Allegro is installed without a display, which is enough to draw in a memory bitmap. At 8
    // bits a pixel is a plain index, so ink is exactly 1 and the rest stays at the 0 set by
    // clear_bitmap. The text has 14 characters of 8 pixels, 112 in all, hence the left edge at 320
    // - 56 = 264.
    BITMAP *reference = create_bitmap_ex(8, 640, 480);
    ASSERT_NE(reference, nullptr);
    clear_bitmap(reference);
    textout_ex(reference, font, "Font Not Found", 264, 240, 1, -1);
    int wrong = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const rgb colour = pixel_at(image, x, y);
            const bool red = colour.red == 255 && colour.green == 0 && colour.blue == 0;
            const bool black = colour.red == 0 && colour.green == 0 && colour.blue == 0;
            // Both directions are checked: ink that is not pure red counts as wrong, and so does
            // anything but black elsewhere, so rain drawn along with the notice would fail. Only
            // the first wrong place is kept, for the failure message.
            if (getpixel(reference, x, y) == 1 ? !red : !black) {
                if (wrong++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    destroy_bitmap(reference);
    EXPECT_EQ(wrong, 0) << "first at " << first_x << ", " << first_y;
}

// A file of the font's name that is no font: the notice, and why.
TEST_F(FullScreen, AFontFileThatIsNoFontIsNamedWithTheReason)
{
    char windir[] = "/tmp/sorvane-e2e-windir-XXXXXX";
    ASSERT_NE(mkdtemp(windir), nullptr);
    // Within this test the name hides Allegro's global font, which the test before this one draws
    // with.
    const std::string font = std::string(windir) + "/mrs2.ttf";
    ASSERT_EQ(run_command("echo 'not a font' > " + shell_quoted(font)), 0);
    // The result is kept so that the directory is removed before the ASSERT can leave the test.
    const bool started = start_saver(windir);
    run_command("rm -rf " + shell_quoted(windir));
    ASSERT_TRUE(started);
    EXPECT_EQ(program_output(&saver),
              "sorvane: Font Not Found: cannot load the rain font \"" + font + "\": not a font the text layer can read\n");
    send_signal(&saver, SIGTERM);
    EXPECT_EQ(exit_code_within(3000), 0);
}

// One way to end the saver. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct ending {
    const char *name;
    const char *command;  // run on the display; empty for SIGTERM
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes, so it must stay in the same namespace as the struct.
void PrintTo(const ending &way, std::ostream *out)
{
    *out << way.name;
}

class EndsOn : public FullScreen, public ::testing::WithParamInterface<ending> {
};

// Runs once for each entry in the list below, on a new server and saver each time, since the
// ending under test uses up the run.
TEST_P(EndsOn, EndsWithExitCodeZero)
{
    ASSERT_TRUE(start_saver());
    const ending &way = GetParam();
    if (std::string(way.command).empty())
        send_signal(&saver, SIGTERM);
    else
        ASSERT_EQ(run_on_display(server, way.command), 0);
    EXPECT_EQ(exit_code_within(3000), 0) << program_output(&saver);
}

// The mouse moves on both axes and then on each alone, so a saver that watched just one axis would
// fail. For the loss of focus, awk takes the fourth word of the line "xwininfo: Window id: 0x...",
// the root window's id, and focus goes there.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndsOn,
    ::testing::Values(ending{"Key", "xdotool key a"}, ending{"FunctionKey", "xdotool key F5"},
                      ending{"MouseMove", "xdotool mousemove_relative 5 5"},
                      ending{"MouseMoveAcross", "xdotool mousemove_relative 5 0"},
                      ending{"MouseMoveDown", "xdotool mousemove_relative 0 5"},
                      ending{"MouseButton", "xdotool click 1"},
                      ending{"LossOfFocus", "xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')"},
                      ending{"Sigterm", ""}),
    [](const ::testing::TestParamInfo<ending> &case_info) { return std::string(case_info.param.name); });

// Caps_Lock is sent twice so that the lock is off again for what follows. Buttons 4 and 5 are how
// X reports the wheel.
TEST_F(FullScreen, ModifierKeysAloneAndTheWheelDoNotEndIt)
{
    ASSERT_TRUE(start_saver());
    for (const char *command : {"xdotool key shift", "xdotool key ctrl", "xdotool key alt", "xdotool key super",
                                "xdotool key Caps_Lock", "xdotool key Caps_Lock", "xdotool click 4",
                                "xdotool click 5"}) {
        ASSERT_EQ(run_on_display(server, command), 0);
        // Gives the saver time to end, if it is going to, before the check; without the pause a
        // wrong ending could be blamed on the next command.
        sleep_ms(150);
        ASSERT_TRUE(still_running(&saver)) << command << " ended the saver";
    }
    // An ordinary key must still end it, which shows that input was reaching the saver and that it
    // had not merely stopped listening.
    ASSERT_EQ(run_on_display(server, "xdotool key space"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

// The first saver is the fixture's and must survive the whole exchange; the second is local, fails
// on the lock, and waits in its message box until answered.
TEST_F(FullScreen, ASecondStartFailsWhileTheFirstGoesOn)
{
    ASSERT_TRUE(start_saver());
    program_run second;
    ASSERT_TRUE(start_program(&second, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));

    // It says why in a message box over the first one's rain.
    const unsigned long box = wait_for_window_of(server, second.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&second);
    sleep_ms(300);
    EXPECT_EQ(window_property(server, box, "WM_NAME"), "\"Sorvane - v0.1 Screensaver\"");
    std::string why;
    EXPECT_TRUE(message_shows_once_in(server, box, "Unable to Initialize", &why)) << why;
    // And on standard error, which lock and whose.
    EXPECT_EQ(program_output(&second), "sorvane: Unable to Initialize: another saver holds the single-instance lock \"" +
                                           server.runtime_dir + "/Sorvane%20-%20v0.1%20Screensaver.lock\" (process " +
                                           std::to_string(saver.pid) + ", sorvane)\n");

    // The first saver holds the keyboard, so the answer is sent to the box.
    EXPECT_TRUE(still_running(&second));
    // With --window the key is sent straight to the box instead of being typed, so the first saver
    // does not take it and end. The command's own result is not checked; the exit of the second
    // run below is the proof.
    run_on_display(server, "xdotool key --window " + std::to_string(box) + " Return 2>/dev/null");
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&second, 5000, &code));
    // The system keeps only the low 8 bits of an exit code, so -1 arrives as 255.
    EXPECT_EQ(code, 255);  // -1
    end_program(&second);

    EXPECT_TRUE(still_running(&saver));
    ASSERT_EQ(run_on_display(server, "xdotool key a"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

// Whatever holds the lock is named: here flock(1), not a saver at all.
TEST_F(FullScreen, ALockHeldByAnotherProgramNamesThatProgram)
{
    // The lock file is named after the window title with each space written as %20, in the
    // server's runtime directory.
    const std::string lock_file = server.runtime_dir + "/Sorvane%20-%20v0.1%20Screensaver.lock";
    program_run holder;
    ASSERT_TRUE(start_program(&holder, &server, "/usr/bin/flock", {lock_file, "sleep", "60"}));
    // A started flock has not necessarily taken the lock yet. Without this wait the saver could
    // get it first and run normally.
    ASSERT_TRUE(wait_until([&] { return !saver_lock_is_free(server.runtime_dir); }, 5000));

    ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));
    const unsigned long box = wait_for_window_of(server, saver.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&saver);
    EXPECT_EQ(program_output(&saver), "sorvane: Unable to Initialize: another saver holds the single-instance lock \"" +
                                          lock_file + "\" (process " + std::to_string(holder.pid) + ", flock)\n");
    // No running saver holds the keyboard here, so a plainly typed Return reaches the box, unlike
    // in the test of a second start.
    ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
    EXPECT_EQ(exit_code_within(5000), 255);
    end_program(&holder);
}

TEST_F(FullScreen, AStopSignalEndsAFailedStartAtOnceWithItsCode)
{
    ASSERT_TRUE(start_saver());
    program_run second;
    ASSERT_TRUE(start_program(&second, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));
    // The signal must arrive while the box is up, so the test waits for the window first. The code
    // is then that of the failed start, 255, not the 0 a running saver gives on SIGTERM.
    ASSERT_NE(wait_for_window_of(server, second.pid, 10000), 0u) << program_output(&second);
    send_signal(&second, SIGTERM);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&second, 5000, &code)) << "the message box outlived the signal";
    EXPECT_EQ(code, 255);
    end_program(&second);
    EXPECT_TRUE(still_running(&saver));
}

TEST_F(FullScreen, ResumesAfterBeingStoppedAndContinued)
{
    ASSERT_TRUE(start_saver());
    // SIGSTOP cannot be caught, so the saver gets no chance to prepare. After SIGCONT two
    // screenshots must differ, which shows that frames are being drawn again and not just that the
    // process is alive.
    send_signal(&saver, SIGSTOP);
    sleep_ms(1000);
    send_signal(&saver, SIGCONT);
    sleep_ms(500);
    rgb_image first, second;
    ASSERT_TRUE(take_screenshot(server, &first));
    sleep_ms(200);
    ASSERT_TRUE(take_screenshot(server, &second));
    EXPECT_NE(first.pixels, second.pixels);
    EXPECT_TRUE(still_running(&saver));
    send_signal(&saver, SIGTERM);
    EXPECT_EQ(exit_code_within(3000), 0);
}

TEST_F(FullScreen, ItsWindowCarriesTheSaversIcon)
{
    ASSERT_TRUE(start_saver());
    // The anchors keep other windows whose titles merely contain the text out of the search, and
    // head leaves one id, as the conversion to a number needs. An empty answer is caught before
    // std::stoul, which would throw on it.
    const std::string window =
        output_on_display(server, "xdotool search --name '^Sorvane - v0.1 Screensaver$' | head -n1");
    ASSERT_FALSE(window.empty());
    x_client client;
    ASSERT_TRUE(connect_x_client(&client, server));
    rgb_image icon;
    const bool has_icon = window_icon_image(&client, std::stoul(window), &icon);
    // Disconnects before the ASSERT, so that the connection is closed even when there is no icon.
    disconnect_x_client(&client);
    ASSERT_TRUE(has_icon);
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // A pale green-white letter over a dark green background.
    int dark_green = 0, pale = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // The two counts cannot overlap, since one wants green below 140 and the other above
            // 200: (0, 100, 0) is dark green, (200, 255, 200) is pale. The icon has 1024 pixels in
            // all.
            const rgb colour = pixel_at(icon, x, y);
            if (colour.green > colour.red && colour.green > colour.blue && colour.green < 140)
                dark_green++;
            if (colour.red > 170 && colour.green > 200 && colour.blue > 170)
                pale++;
        }
    EXPECT_GT(dark_green, 400);
    EXPECT_GT(pale, 100);
}

TEST_F(FullScreen, AScreenBufferThatCannotBeMadeIsReportedInABoxThatReturnCloses)
{
    // Started directly because it needs the preloaded malloc, which refuses a request of exactly
    // 640 * 480 * 2 = 614400 bytes and passes on the others.
    ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"},
                              {"WINDIR=" + default_windir(), std::string("LD_PRELOAD=") + FAIL_SCREEN_BUFFER}));
    const unsigned long box = wait_for_window_of(server, saver.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&saver);
    sleep_ms(300);

    // The box says why, in front of everything.
    EXPECT_EQ(window_property(server, box, "WM_NAME"), "\"Sorvane - v0.1 Screensaver\"");
    std::string why;
    EXPECT_TRUE(message_shows_once_in(server, box, "Not Enough Memory for the Screen Buffer !", &why)) << why;

    // The full-screen mode, and its hold on the keyboard, ended before the
    // box came: Return, typed as a person would, reaches the box.
    ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
    EXPECT_EQ(exit_code_within(5000), 255);  // -1
}

TEST_F(FullScreen, AShutdownOfAllegroThatNeverFinishesDoesNotKeepTheProcessOrItsLock)
{
    ASSERT_TRUE(start_program(&saver, &server, SORVANE_WITH_STUCK_SHUTDOWN, {"/s"}, {"WINDIR=" + default_windir()}));
    sleep_ms(START_MS);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);
    // Taken before the key is sent, so the time measured can only be longer than the shutdown
    // itself, by the time xdotool takes.
    const auto key_sent = std::chrono::steady_clock::now();
    ASSERT_EQ(run_on_display(server, "xdotool key a"), 0);
    EXPECT_EQ(exit_code_within(10000), 0);
    // The shutdown was stuck, so the process ended only when the seconds it
    // gives the exit handlers had run out.
    const auto waited = std::chrono::steady_clock::now() - key_sent;
    // The lower limit guards the test itself: an exit sooner than this would mean the shutdown had
    // not hung and nothing had been tested.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 2500)
        << "the shutdown did not get stuck";
    EXPECT_TRUE(saver_lock_is_free(server.runtime_dir));
}

// The five numbers in the form the wrapped set_gfx_mode writes them: card, width, height, and a
// virtual size of 0 by 0.
std::string request(int driver)
{
    return std::to_string(driver) + " 640 480 0 0";
}

// The whole list is compared, so a missing, repeated, extra or reordered request fails. Returns to
// text mode are not in it, because the wrapper passes those on without writing a line.
TEST_F(FullScreen, WhenNoDriverSetsTheModeEachIsTriedInTurnAndAMessageSaysSo)
{
    ASSERT_TRUE(start_program(&saver, &server, SORVANE_WITHOUT_GRAPHICS_MODES, {"/s"},
                              {"WINDIR=" + default_windir()}));
    const unsigned long box = wait_for_window_of(server, saver.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&saver);
    // Accelerated first, then unaccelerated, then the safest; nothing else.
    EXPECT_EQ(graphics_mode_requests(program_output(&saver)),
              (std::vector<std::string>{request(GFX_XDGA2), request(GFX_XDGA2_SOFT),
                                        request(GFX_XWINDOWS_FULLSCREEN)}));

    sleep_ms(300);
    EXPECT_EQ(window_property(server, box, "WM_NAME"), "\"Sorvane - v0.1 Screensaver\"");
    std::string why;
    EXPECT_TRUE(message_shows_once_in(server, box, "Unable to Set Graphics Mode !", &why)) << why;

    run_on_display(server, "xdotool key --window " + std::to_string(box) + " Return");
    EXPECT_EQ(exit_code_within(5000), 255);  // -1
}

// Needs no fixture, since no server is to run. The code 1 sets this failure apart from those that
// can still show a message box, which end with 255.
TEST(FullScreenWithoutDisplay, SaysWhyAndExitsWithCodeOne)
{
    program_run saver;
    ASSERT_TRUE(start_program(&saver, nullptr, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, 10000, &code));
    EXPECT_EQ(code, 1);
    EXPECT_NE(program_output(&saver).find("no X display"), std::string::npos) << program_output(&saver);
    end_program(&saver);
}

// Screens larger than the picture, one monitor or RandR monitors side by
// side, under a blue desktop window of the whole screen. (The pictures pixel
// for pixel, on more layouts, are the monitors tests'.)
struct wider_screen {
    // A screen to test on; the places are in pixels of the whole screen, not of a monitor.
    const char *name;
    int width;
    int height;
    int depth;
    int monitors;
    std::vector<screen_rect> places;  // where the rain shows
};

void PrintTo(const wider_screen &screen, std::ostream *out)
{
    *out << screen.name;
}

// The pixels that are not black outside every one of `places`.
int lit_outside(const rgb_image &image, const std::vector<screen_rect> &places)
{
    int lit = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            // Right and bottom edges are exclusive: a place at 160 that is 960 wide covers x from
            // 160 to 1119, and a lit pixel at 1120 counts as outside.
            bool inside = false;
            for (const screen_rect &place : places)
                inside = inside || (x >= place.left && y >= place.top && x < place.left + place.width &&
                                    y < place.top + place.height);
            const rgb colour = pixel_at(image, x, y);
            if (!inside && (colour.red != 0 || colour.green != 0 || colour.blue != 0))
                lit++;
        }
    return lit;
}

// Replaces the base SetUp without calling it, since that would start a 640 by 480 server, but
// still calls the base TearDown, which ends the saver and the server.
class FullScreenOnAWiderScreen : public FullScreen, public ::testing::WithParamInterface<wider_screen> {
protected:
    program_run desktop;

    void SetUp() override
    {
        const wider_screen &screen = GetParam();
        ASSERT_TRUE(start_x_server(&server, std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                                                "x" + std::to_string(screen.depth)));
        if (screen.monitors > 1) {
            ASSERT_TRUE(split_into_monitors(server, screen.monitors, screen.width / screen.monitors, screen.height));
        }
        std::string id;
        // The blue window is up before the saver starts, so any part of the screen the saver fails
        // to cover shows blue and is counted as lit.
        ASSERT_TRUE(open_host(server, screen.width, screen.height, &desktop, &id));
    }
    void TearDown() override
    {
        // Ended while its server is still there; the base TearDown stops the server.
        end_program(&desktop);
        FullScreen::TearDown();
    }
};

TEST_P(FullScreenOnAWiderScreen, ShowsTheRainOnEveryMonitorBlackEverywhereElseAndGivesItBackAtTheEnd)
{
    const wider_screen &screen = GetParam();
    ASSERT_TRUE(start_saver());
    rgb_image image;
    ASSERT_TRUE(take_screenshot(server, &image));
    ASSERT_EQ(image.width, screen.width);
    // The picture fills each monitor as far as its scale allows, centred on
    // it; all around it the screen is black.
    for (const screen_rect &place : screen.places) {
        const rain_census inside = count_rain(image, place.left, place.top, place.width, place.height);
        EXPECT_GT(inside.lit, 5000);
        EXPECT_EQ(inside.off_ramp, 0);
        EXPECT_GT(inside.brightest, 50);
    }
    EXPECT_EQ(lit_outside(image, screen.places), 0);

    ASSERT_EQ(run_on_display(server, "xdotool key a"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
    // The desktop shows again, everywhere.
    EXPECT_TRUE(wait_until([&] { return take_screenshot(server, &image) && all_of_colour(image, {0, 0, 255}); }, 3000));
}

// On 1280 by 720 the height sets the scale: 720 / 480 = 1.5, so the picture is 960 wide and starts
// at (1280 - 960) / 2 = 160. The second screen splits into monitors of 800 by 600, where the
// expected picture is 640 by 480, with margins of 80 and 60; the second place lies 800 further
// right.
INSTANTIATE_TEST_SUITE_P(
    Screens, FullScreenOnAWiderScreen,
    ::testing::Values(wider_screen{"OneMonitor", 1280, 720, 24, 1, {{160, 0, 960, 720}}},
                      wider_screen{"TwoMonitors", 1600, 600, 16, 2, {{80, 60, 640, 480}, {880, 60, 640, 480}}}),
    [](const ::testing::TestParamInfo<wider_screen> &case_info) { return std::string(case_info.param.name); });

}  // namespace
