// WinMain's reading of the command line: which mode runs, with which window,
// and what the process returns.
#include <gtest/gtest.h>

#include <string>

#include "saver_modes.h"

namespace {

// Differs from NULL and from the handles written in the table, so a result of 777 shows that the
// active window was taken.
const HWND ACTIVE_WINDOW = reinterpret_cast<HWND>(static_cast<INT_PTR>(777));

struct mode_call {
    char mode = 0;
    HWND host_window = NULL;
    int calls = 0;
};

// Shared by the functions below, which WinMain calls with fixed parameters, and by the tests,
// which set this state before calling it.
mode_call last_call;
int saver_result = 0;

int record(char mode, HWND host_window, int result)
{
    last_call.mode = mode;
    last_call.host_window = host_window;
    last_call.calls++;
    return result;
}

}  // namespace

// Defined here so that WinMain's fallback gives a known handle. It and the four modes stand
// outside the unnamed namespace because WinMain must be able to link to them.
HWND WINAPI GetActiveWindow(void)
{
    return ACTIVE_WINDOW;
}

// The only mode whose result a test can choose; the other three return 0.
int run_saver(HINSTANCE, HINSTANCE, HWND host_window)
{
    return record('s', host_window, saver_result);
}

int run_preview(HINSTANCE, HINSTANCE, HWND host_window)
{
    return record('p', host_window, 0);
}

int show_config_dialog(HINSTANCE, HINSTANCE, HWND host_window)
{
    return record('c', host_window, 0);
}

int show_password_notice(HINSTANCE, HINSTANCE, HWND host_window)
{
    return record('a', host_window, 0);
}

namespace {

HWND handle(INT_PTR value)
{
    return reinterpret_cast<HWND>(value);
}

struct command_case {
    const char *command_line;
    char mode;  // 0: no mode runs
    HWND host_window;
};

void PrintTo(const command_case &c, std::ostream *out)
{
    *out << '"' << c.command_line << '"';
}

class CommandLine : public ::testing::TestWithParam<command_case> {
};

TEST_P(CommandLine, ChoosesTheModeAndTheHostWindow)
{
    const command_case c = GetParam();
    last_call = mode_call();
    saver_result = 0;
    // A copy, because WinMain takes a command line it may write to.
    std::string text = c.command_line;

    // The result is 0 whether a mode ran or not, so the number of calls has to tell the two apart.
    EXPECT_EQ(WinMain(NULL, NULL, text.data(), SW_SHOWNORMAL), 0);
    if (c.mode == 0) {
        EXPECT_EQ(last_call.calls, 0) << "a mode ran for \"" << c.command_line << "\"";
    } else {
        EXPECT_EQ(last_call.calls, 1);
        EXPECT_EQ(last_call.mode, c.mode) << "\"" << c.command_line << "\"";
        EXPECT_EQ(last_call.host_window, c.host_window) << "\"" << c.command_line << "\"";
    }
}

// Without a number the active window is taken, but text that is no decimal number gives NULL: "/p"
// yields 777, "/p abc" NULL, and "/p 0x1A" also NULL. A tab straight after the letter does not
// introduce a number, while one after a space is skipped, so "/p \t42" yields 42. Only the first
// letter chooses the mode, as "/saver" shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    ::testing::Values(command_case{"/s", 's', ACTIVE_WINDOW}, command_case{"-S", 's', ACTIVE_WINDOW},
                      command_case{"s", 's', ACTIVE_WINDOW}, command_case{"/s 99", 's', handle(99)},
                      command_case{"/saver", 's', ACTIVE_WINDOW}, command_case{"/p 1234", 'p', handle(1234)},
                      command_case{"/p:1234", 'p', handle(1234)}, command_case{"/P", 'p', ACTIVE_WINDOW},
                      command_case{"/p 0x1A", 'p', NULL}, command_case{"/p   42", 'p', handle(42)},
                      command_case{"/p\t1234", 'p', ACTIVE_WINDOW}, command_case{"/p \t42", 'p', handle(42)},
                      command_case{"/p abc", 'p', NULL}, command_case{"/c", 'c', ACTIVE_WINDOW},
                      command_case{"/c:5678", 'c', handle(5678)}, command_case{"/a 5678", 'a', handle(5678)},
                      command_case{"/A:5678", 'a', handle(5678)}, command_case{"", 0, NULL},
                      command_case{"/", 0, NULL}, command_case{"//s", 0, NULL}, command_case{"-/s", 0, NULL},
                      command_case{"/x", 0, NULL}, command_case{"/\xD3", 0, NULL},
                      command_case{"/\xF3 1", 0, NULL}));

TEST(CommandLineResult, IsWhatTheFullScreenSaverReturns)
{
    std::string text = "/s";
    // Not 0, which WinMain also returns when no mode runs, so -1 can only have come from
    // run_saver. It is put back to 0 afterwards for later tests.
    saver_result = -1;
    EXPECT_EQ(WinMain(NULL, NULL, text.data(), SW_SHOWNORMAL), -1);
    saver_result = 0;
}

}  // namespace
