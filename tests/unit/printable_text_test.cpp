// Values from the environment as messages quote them: printable ASCII as it
// is, every other byte, the backslash and the quote as \xNN, so that a value
// can neither drive the terminal nor end the quotes around it; cut with
// "..." to the room given, never in the middle of an escape.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "printable_text.h"

namespace {

struct printable_case {
    const char *what;
    const char *value;
    std::size_t room;
    const char *said;
};

void PrintTo(const printable_case &c, std::ostream *out)
{
    *out << c.what;
}

class PrintableText : public ::testing::TestWithParam<printable_case> {
};

TEST_P(PrintableText, CannotDriveTheTerminal)
{
    const printable_case &c = GetParam();
    char out[64];
    std::memset(out, '#', sizeof out);
    printable_text(c.value, out, c.room);
    EXPECT_EQ(std::string(out), c.said);
    EXPECT_LT(std::string(out).size(), c.room);
    EXPECT_EQ(out[c.room], '#') << "written past the room given";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintableText,
    ::testing::Values(printable_case{"plain", "wayland-1", 32, "wayland-1"},
                      printable_case{"empty", "", 32, ""},
                      printable_case{"unset", nullptr, 32, "(null)"},
                      printable_case{"an escape sequence", "\x1b[2Jx", 32, "\\x1B[2Jx"},
                      printable_case{"a bell, a newline, a tab", "\a\n\t", 32, "\\x07\\x0A\\x09"},
                      printable_case{"delete", "\x7f", 32, "\\x7F"},
                      printable_case{"the quote and the backslash", "a\"b\\c", 32, "a\\x22b\\x5Cc"},
                      printable_case{"bytes of UTF-8 and C1 controls", "\xc3\xa9\x9b", 32, "\\xC3\\xA9\\x9B"},
                      printable_case{"exactly the room", "1234567", 8, "1234567"},
                      printable_case{"one byte too long", "12345678", 8, "1234..."},
                      printable_case{"cut before an escape", "12\x1b" "456", 8, "12..."},
                      printable_case{"an escape that fits to the end", "123\x1b", 8, "123\\x1B"}),
    [](const ::testing::TestParamInfo<printable_case> &param_info) {
        std::string name;
        for (const char *cursor = param_info.param.what; *cursor != 0; cursor++)
            if (std::isalnum(static_cast<unsigned char>(*cursor)))
                name += *cursor;
        return name;
    });

}  // namespace
