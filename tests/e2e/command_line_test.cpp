// The command lines a screen-saver host may give, run for real: which mode
// each one reaches and which window owns what it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "x_inspection.h"

namespace {

class CommandLineRun : public ::testing::Test {
protected:
    x_server server;
    x_client client;
    program_run run;

    void SetUp() override
    {
        ASSERT_TRUE(start_x_server(&server, "640x480x16"));
        ASSERT_TRUE(connect_x_client(&client, server));
    }
    void TearDown() override
    {
        end_program(&run);
        disconnect_x_client(&client);
        stop_x_server(&server);
    }

    ::testing::AssertionResult start(program_run *program, const std::vector<std::string> &args)
    {
        if (!start_program(program, &server, sorvane_path(), args, {"WINDIR=" + default_windir()}))
            return ::testing::AssertionFailure() << "cannot start the program";
        return ::testing::AssertionSuccess();
    }
};

// Windows at the top of the screen, to see whether a run showed anything.
std::string top_level_windows(const x_server &server)
{
    return output_on_display(server, "xwininfo -root -children | grep -c '^ *0x'");
}

class NoMode : public CommandLineRun, public ::testing::WithParamInterface<std::vector<std::string>> {
};

TEST_P(NoMode, EndsAtOnceWithExitCodeZeroShowingNothing)
{
    const std::string windows_before = top_level_windows(server);
    ASSERT_TRUE(start(&run, GetParam()));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 5000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(program_output(&run), "");
    EXPECT_EQ(top_level_windows(server), windows_before);
}

// Among them the letter h, and the words --help and --version anywhere but
// alone; an id no window can have after a letter of no mode; the hosts'
// options anywhere but first.
INSTANTIATE_TEST_SUITE_P(Rows, NoMode,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"/"},
                                           std::vector<std::string>{"//s"}, std::vector<std::string>{"/x"},
                                           std::vector<std::string>{"-/s"}, std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"/H"}, std::vector<std::string>{"-help"},
                                           std::vector<std::string>{"--help", "x"},
                                           std::vector<std::string>{"--HELP"},
                                           std::vector<std::string>{"--version", "--help"},
                                           std::vector<std::string>{"/x", "99999999999"},
                                           std::vector<std::string>{"/x", "-window-id", "0x3ff"},
                                           std::vector<std::string>{"x", "-root"}));

// The two questions anyone asks a program first, each the whole command line.
TEST_F(CommandLineRun, HelpAndVersionAnswerOnStandardOutputAndExitZero)
{
    const std::string windows_before = top_level_windows(server);
    ASSERT_TRUE(start(&run, {"--help"}));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 5000, &code));
    EXPECT_EQ(code, 0);
    const std::string help = program_output(&run);
    EXPECT_EQ(help.rfind("Usage: sorvane [-|/]s ", 0), 0u) << help;
    for (const char *row : {"[-|/]p WINDOW", "[-|/]c[:WINDOW]", "[-|/]a WINDOW", "-root", "-window-id WINDOW",
                            "XSCREENSAVER_WINDOW", "WINDIR", "Exit codes",
                            // Exit code 1 is more than a missing X display.
                            "SORVANE_DISPLAY=wayland,", "naming neither x11 nor wayland"})
        EXPECT_NE(help.find(row), std::string::npos) << row << " is missing from:\n" << help;
    end_program(&run);

    ASSERT_TRUE(start(&run, {"--version"}));
    ASSERT_TRUE(wait_for_exit(&run, 5000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(program_output(&run), "sorvane 0.1\n");
    EXPECT_EQ(top_level_windows(server), windows_before);
}

struct full_screen_case {
    std::vector<std::string> args;
    std::vector<std::string> environment = {};  // beside WINDIR
};

void PrintTo(const full_screen_case &c, std::ostream *out)
{
    for (const std::string &entry : c.environment)
        *out << entry << ' ';
    for (const std::string &arg : c.args)
        *out << arg << ' ';
}

class FullScreenLetter : public CommandLineRun, public ::testing::WithParamInterface<full_screen_case> {
};

TEST_P(FullScreenLetter, StartsTheFullScreenSaver)
{
    std::vector<std::string> environment = GetParam().environment;
    environment.push_back("WINDIR=" + default_windir());
    ASSERT_TRUE(start_program(&run, &server, sorvane_path(), GetParam().args, environment));
    sleep_ms(1500);
    ASSERT_TRUE(still_running(&run)) << program_output(&run);
    rgb_image shot;
    ASSERT_TRUE(take_screenshot(server, &shot));
    int green = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
            green += pixel_at(shot, x, y).green > 0;
    EXPECT_GT(green, 5000) << "no rain on the screen";
    ASSERT_EQ(run_on_display(server, "xdotool key a"), 0);
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 3000, &code));
    EXPECT_EQ(code, 0);
}

// The full-screen saver needs no window, so an id none can have stands for
// none; the hosts' option after the letter is the letter's; a Wayland session
// named where no compositor answers leaves the run to X.
INSTANTIATE_TEST_SUITE_P(Rows, FullScreenLetter,
                         ::testing::Values(full_screen_case{{"-S"}}, full_screen_case{{"s"}},
                                           full_screen_case{{"/saver"}},
                                           full_screen_case{{"/s", "-2147483649"}},
                                           full_screen_case{{"/s", "-root"}},
                                           full_screen_case{{"/s"}, {"WAYLAND_DISPLAY=wayland-no-compositor"}}));

TEST_F(CommandLineRun, TheFullScreenSaversMessageBoxIsOwnedByTheWindowGiven)
{
    ASSERT_TRUE(start(&run, {"/s"}));
    sleep_ms(1500);
    ASSERT_TRUE(still_running(&run));
    const unsigned long host = create_host_window(&client, 10, 10, 200, 150);
    ASSERT_NE(host, 0u);

    program_run second;
    ASSERT_TRUE(start(&second, {"/s", std::to_string(host)}));
    const unsigned long box = wait_for_window_of(server, second.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&second);
    EXPECT_EQ(transient_for(server, box), host);
    run_on_display(server, "xdotool key --window " + std::to_string(box) + " Return 2>/dev/null");
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&second, 5000, &code));
    EXPECT_EQ(code, 255);
    end_program(&second);
    EXPECT_TRUE(still_running(&run));
}

TEST_F(CommandLineRun, ACapitalPStartsThePreviewInTheWindowGiven)
{
    const unsigned long host = create_host_window(&client, 0, 0, 200, 150);
    ASSERT_NE(host, 0u);
    ASSERT_TRUE(start(&run, {"/P", std::to_string(host)}));
    ASSERT_TRUE(wait_until(
        [&] {
            return output_on_display(server, "xwininfo -children -id " + std::to_string(host) +
                                                 " | grep -c '200x150+0+0'") == "1";
        },
        5000))
        << program_output(&run);
    EXPECT_TRUE(still_running(&run));
}

std::string hexadecimal(unsigned long id, const char *format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, id);
    return text;
}

// X programs print window ids in hexadecimal; the preview takes them so.
TEST_F(CommandLineRun, AHexadecimalIdNamesTheWindowOfThePreview)
{
    // A fresh host each time, side by side, so that no notice is left over.
    for (int index = 0; index < 2; index++) {
        const unsigned long host = create_host_window(&client, index * 300, 0, 200, 150);
        ASSERT_NE(host, 0u);
        const std::vector<std::string> args = index == 0
                                                  ? std::vector<std::string>{"/p", hexadecimal(host, "0x%lx")}
                                                  : std::vector<std::string>{"/p:" + hexadecimal(host, "0X%lX")};
        ASSERT_TRUE(start(&run, args));
        // Each look takes a screenshot; a run that ended will show nothing.
        bool shown = false;
        wait_until(
            [&] {
                rgb_image image;
                shown = take_screenshot(server, &image, std::to_string(host)) &&
                        count_notice(image, 0, 0, image.width, image.height).red > 0;
                return shown || !still_running(&run);
            },
            5000);
        EXPECT_TRUE(shown) << args.back() << ": no notice in the window; " << program_output(&run);
        EXPECT_TRUE(still_running(&run));
        end_program(&run);
    }
}

// WinMain alone reads 0x1A as 0; the start-up hands it 26, no window here.
TEST_F(CommandLineRun, AHexadecimalHandleOfNoWindowIsNamedInTheMessage)
{
    ASSERT_TRUE(start(&run, {"/p", "0x1A"}));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 5000, &code));
    EXPECT_EQ(code, 255);
    EXPECT_EQ(program_output(&run), "sorvane: the preview's host window 26 does not exist\n");
}

struct out_of_range_case {
    std::vector<std::string> args;
    const char *id;  // as the message names it
};

void PrintTo(const out_of_range_case &c, std::ostream *out)
{
    for (const std::string &arg : c.args)
        *out << arg << ' ';
}

class IdOutOfRange : public CommandLineRun, public ::testing::WithParamInterface<out_of_range_case> {
};

// No window handle holds such an id, and the preview needs its window: the
// run ends before the mode starts, naming the id as it was given rather than
// what an int would keep of it. (The dialogs show without an owner:
// dialog_modes_test.cpp.)
TEST_P(IdOutOfRange, EndsTheRunNamingTheIdAsGiven)
{
    const std::string windows_before = top_level_windows(server);
    ASSERT_TRUE(start(&run, GetParam().args));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 5000, &code));
    EXPECT_EQ(code, 255);
    EXPECT_EQ(program_output(&run), "sorvane: the window id " + std::string(GetParam().id) + " is out of range\n");
    EXPECT_EQ(top_level_windows(server), windows_before);
}

INSTANTIATE_TEST_SUITE_P(Rows, IdOutOfRange,
                         ::testing::Values(out_of_range_case{{"/p", "99999999999"}, "99999999999"},
                                           out_of_range_case{{"/p", "2147483648"}, "2147483648"},
                                           out_of_range_case{{"P", "-2147483649"}, "-2147483649"},
                                           out_of_range_case{{"/p:0X7FFFFFFFFFFFFFFFFF"}, "0X7FFFFFFFFFFFFFFFFF"}));

}  // namespace
