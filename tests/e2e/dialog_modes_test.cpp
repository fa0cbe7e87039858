// The command lines of the two dialog modes: each reaches its mode with the
// owner it names, or none where no window can have the id; and without a display both say their text on standard
// error and end with exit code 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

#include "dialog_fixture.h"

namespace {

// Stand for the id of a real window: in decimal, and in hexadecimal digits
// in lower and upper case.
const char *const HOST = "<host>";
// Both hexadecimal markers stand for bare digits. The row writes the 0x or 0X itself, so the
// prefix's case and the digits' case are chosen separately.
const char *const HEX_HOST = "<hex host>";
const char *const UPPER_HEX_HOST = "<HEX host>";

// An `owned` of false is a check of its own: the window must then name no owner at all. The
// default `message` likewise demands that the run prints nothing.
struct command_line_case {
    const char *name;
    std::vector<std::string> args;
    const char *caption;
    bool owned;
    const char *message = "";  // on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const command_line_case &c, std::ostream *out)
{
    *out << c.name;
}

class DialogCommandLine : public DialogTest, public ::testing::WithParamInterface<command_line_case> {
};

TEST_P(DialogCommandLine, ReachesItsModeWithItsOwner)
{
    // The host comes before the program, since its id goes into the arguments. Rows without an
    // owner get one too, and there the dialog must not attach itself to it.
    const unsigned long host = create_host_window(&client, 40, 40, 560, 400);
    ASSERT_NE(host, 0u);
    char hex[32];
    char upper_hex[32];
    std::snprintf(hex, sizeof hex, "%lx", host);
    std::snprintf(upper_hex, sizeof upper_hex, "%lX", host);
    std::vector<std::string> args = GetParam().args;
    for (std::string &arg : args) {
        // The braces need pairs of one type, hence the std::string around the two buffers. No
        // marker occurs inside another, so their order is free. With a host of 0x200001,
        // "/c:0x<hex host>" becomes "/c:0x200001".
        for (const auto &marker : {std::make_pair(HOST, std::to_string(host)),
                                   std::make_pair(HEX_HOST, std::string(hex)),
                                   std::make_pair(UPPER_HEX_HOST, std::string(upper_hex))}) {
            const std::size_t at = arg.find(marker.first);
            if (at != std::string::npos)
                arg.replace(at, std::string(marker.first).size(), marker.second);
        }
    }
    const unsigned long window = start(args);
    ASSERT_NE(window, 0u) << program_output(&run);
    // The property is compared with its quotation marks around the caption.
    EXPECT_EQ(window_property(server, window, "WM_NAME"), "\"" + std::string(GetParam().caption) + "\"");
    EXPECT_EQ(transient_for(server, window), GetParam().owned ? host : 0u);
    // Escape must close either dialog with exit code 0. The output is compared only after that, so
    // that it is complete.
    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
    EXPECT_EQ(program_output(&run), GetParam().message);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. 0x1A is 26, which an int holds, so that row expects no message. 0x100000000 is
// 2 to the 32nd, whose low 32 bits are 0, and -2147483649 is one below the least 32-bit int; both
// must be reported as they were typed.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogCommandLine,
    ::testing::Values(command_line_case{"SlashC", {"/c"}, SETTINGS_CAPTION, false},
                      command_line_case{"SlashCapitalC", {"/C"}, SETTINGS_CAPTION, false},
                      command_line_case{"DashC", {"-c"}, SETTINGS_CAPTION, false},
                      command_line_case{"SlashCColonHost", {"/c:<host>"}, SETTINGS_CAPTION, true},
                      command_line_case{"SlashABlankHost", {"/a", "<host>"}, NOTICE_CAPTION, true},
                      command_line_case{"SlashCHexIdOfNoWindow", {"/c", "0x1A"}, SETTINGS_CAPTION, false},
                      command_line_case{"SlashCColonHexHost", {"/c:0x<hex host>"}, SETTINGS_CAPTION, true},
                      command_line_case{"SlashABlankHexHost", {"/a", "0X<HEX host>"}, NOTICE_CAPTION, true},
                      // No window handle holds these ids: shown without an owner all the same.
                      command_line_case{"SlashCColonIdPastAnInt", {"/c:0x100000000"}, SETTINGS_CAPTION, false,
                                        "sorvane: the window id 0x100000000 is out of range; "
                                        "shown without an owner\n"},
                      command_line_case{"SlashAIdPastAnInt", {"/a", "-2147483649"}, NOTICE_CAPTION, false,
                                        "sorvane: the window id -2147483649 is out of range; "
                                        "shown without an owner\n"}),
    [](const ::testing::TestParamInfo<command_line_case> &case_info) { return std::string(case_info.param.name); });

// `letter` is the whole command line, and it also picks the text that the test looks for.
struct no_display_case {
    const char *name;
    const char *letter;
    const char *display;  // nullptr: DISPLAY unset
};

void PrintTo(const no_display_case &c, std::ostream *out)
{
    *out << c.name;
}

// Not built on DialogTest, whose SetUp starts an X server and connects to it.
class DialogWithoutDisplay : public ::testing::TestWithParam<no_display_case> {
};

TEST_P(DialogWithoutDisplay, SaysItsTextOnStandardErrorAndExitsWithZero)
{
    program_run run;
    std::vector<std::string> environment;
    if (GetParam().display != nullptr)
        environment.push_back(std::string("DISPLAY=") + GetParam().display);
    // The null server means that the only display the test names is the one in `environment`, if
    // there is one.
    ASSERT_TRUE(start_program(&run, nullptr, sorvane_path(), {GetParam().letter}, environment));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 10000, &code));
    EXPECT_EQ(code, 0);
    const std::string output = program_output(&run);
    // Made a std::string because == on two char pointers would compare addresses.
    if (std::string(GetParam().letter) == "/c") {
        // Each piece is searched for by itself, so the layout and order of the text are left open.
        EXPECT_NE(output.find(SETTINGS_CAPTION), std::string::npos) << output;
        for (const char *line : SETTINGS_LINES)
            EXPECT_NE(output.find(line), std::string::npos) << output;
    } else {
        // The macros are string literals, which the compiler joins with the ": " between them. The
        // notice's caption is also the start of the settings caption, but the colon right after it
        // tells the two apart.
        EXPECT_NE(output.find(NOTICE_CAPTION ": " NOTICE_TEXT), std::string::npos) << output;
    }
    end_program(&run);
}

// Each dialog runs once with no display named and once with one that cannot be reached; both must
// end in the same text and exit code.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogWithoutDisplay,
    ::testing::Values(no_display_case{"SettingsDisplayUnset", "/c", nullptr},
                      no_display_case{"SettingsDisplayUnreachable", "/c", ":64999"},
                      no_display_case{"NoticeDisplayUnset", "/a", nullptr},
                      no_display_case{"NoticeDisplayUnreachable", "/a", ":64999"}),
    [](const ::testing::TestParamInfo<no_display_case> &case_info) { return std::string(case_info.param.name); });

}  // namespace
