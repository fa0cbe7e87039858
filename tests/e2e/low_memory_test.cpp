// Short of memory where our own code can see it, each mode says so in one
// line and ends with its exit code, never with a crash: a message box that
// cannot be drawn says its text on standard error instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

struct short_memory_case {
    const char *name;
    std::vector<std::string> args;
    int exit_code;
    const char *output;
};

void PrintTo(const short_memory_case &c, std::ostream *out)
{
    *out << c.name;
}

class ShortOfMemory : public ::testing::TestWithParam<short_memory_case> {
protected:
    x_server server;
    program_run run;

    void SetUp() override { ASSERT_TRUE(start_x_server(&server, "640x480x16")); }
    void TearDown() override
    {
        end_program(&run);
        stop_x_server(&server);
    }
};

TEST_P(ShortOfMemory, SaysSoInOneLineAndEnds)
{
    ASSERT_TRUE(start_program(&run, &server, sorvane_path(), GetParam().args,
                              {"WINDIR=" + default_windir(), std::string("LD_PRELOAD=") + FAIL_NEW}));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 10000, &code)) << program_output(&run);
    EXPECT_EQ(code, GetParam().exit_code);
    EXPECT_EQ(program_output(&run), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShortOfMemory,
    ::testing::Values(
        short_memory_case{"FullScreen", {"/s"}, 255,
                          "sorvane: Unable to Initialize: not enough memory for the single-instance lock\n"
                          "Sorvane - v0.1 Screensaver: Unable to Initialize\n"},
        short_memory_case{"Settings", {"/c"}, 255, "sorvane: not enough memory\n"},
        short_memory_case{"PasswordNotice", {"/a"}, 0,
                          "Sorvane - v0.1 Screensaver: This Screensaver doesn't implement the Password Stuff !!!!\n"}),
    [](const ::testing::TestParamInfo<short_memory_case> &case_info) { return std::string(case_info.param.name); });

}  // namespace
