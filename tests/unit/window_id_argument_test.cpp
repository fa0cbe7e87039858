// The start-up's reading of the command line's window id: hexadecimal ids put
// in decimal for WinMain, ids out of range named as typed where the mode uses
// its window (kept for the preview, which then cannot start; made no window
// for the dialog and the notice) and read as no window elsewhere, anything
// else handed on untouched.
#include <gtest/gtest.h>

#include <string>

#include "window_id_argument.h"

namespace {

struct id_case {
    const char *command_line;
    const char *for_win_main;  // null: the same as given
    // The id as typed when it is out of range and named; null otherwise. The
    // run then ends where the command line is left as given, and goes on
    // without an owner where it is changed.
    const char *out_of_range;
};

void PrintTo(const id_case &c, std::ostream *out)
{
    *out << '"' << c.command_line << '"';
}

class WindowIdArgument : public ::testing::TestWithParam<id_case> {
};

TEST_P(WindowIdArgument, IsHandedOnInDecimalOrNamedWhenOutOfRange)
{
    const id_case c = GetParam();
    std::string command_line = c.command_line;
    std::string typed_id = "untouched";

    const window_id_reading reading = prepare_window_id(&command_line, &typed_id);

    if (c.out_of_range != nullptr) {
        EXPECT_EQ(reading, c.for_win_main != nullptr ? WINDOW_ID_OUT_OF_RANGE_UNOWNED : WINDOW_ID_OUT_OF_RANGE);
        EXPECT_EQ(typed_id, c.out_of_range);
    } else {
        EXPECT_EQ(reading, WINDOW_ID_READY);
        EXPECT_EQ(typed_id, "untouched");
    }
    EXPECT_EQ(command_line, c.for_win_main != nullptr ? c.for_win_main : c.command_line);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, WindowIdArgument,
    ::testing::Values(
        // Decimal ids are WinMain's own to read.
        id_case{"/p 2097162", nullptr, nullptr}, id_case{"/p:2097162", nullptr, nullptr},
        id_case{"/p -5", nullptr, nullptr}, id_case{"/p +7", nullptr, nullptr},
        id_case{"/p 2147483647", nullptr, nullptr}, id_case{"/p -2147483648", nullptr, nullptr},
        id_case{"/p 00000000000000000012", nullptr, nullptr}, id_case{"/p 12abc", nullptr, nullptr},
        // Hexadecimal ids, as X programs print them.
        id_case{"/p 0x20000a", "/p 2097162", nullptr}, id_case{"/p 0X20000A", "/p 2097162", nullptr},
        id_case{"/c:0x1a", "/c:26", nullptr}, id_case{"/a 0xAbC", "/a 2748", nullptr},
        id_case{"-s 0x63", "-s 99", nullptr}, id_case{"P 0x10", "P 16", nullptr},
        id_case{"/p \t 0x10", "/p \t 16", nullptr}, id_case{"/p -0x10", "/p -16", nullptr},
        id_case{"/p +0x10", "/p 16", nullptr}, id_case{"/p 0x7fffffff", "/p 2147483647", nullptr},
        id_case{"/p -0x80000000", "/p -2147483648", nullptr}, id_case{"/p 0x0", "/p 0", nullptr},
        id_case{"/p 0x000000000000000000ff", "/p 255", nullptr},
        // The id ends at the first character that is not one of its digits.
        id_case{"/p 0x1Ag", "/p 26g", nullptr}, id_case{"/p 0x12 extra", "/p 18 extra", nullptr},
        // Out of range: named as typed, never wrapped; the preview's kept
        // (it cannot start), the dialog's and the notice's made no window.
        id_case{"/p 99999999999", nullptr, "99999999999"}, id_case{"/p 2147483648", nullptr, "2147483648"},
        id_case{"/p -2147483649", nullptr, "-2147483649"}, id_case{"/c:0x80000000", "/c:0", "0x80000000"},
        id_case{"/a 0XFFFFFFFFFFFFFFFFFFFF", "/a 0", "0XFFFFFFFFFFFFFFFFFFFF"},
        id_case{"/p   +99999999999999999999999999 more", nullptr, "+99999999999999999999999999"},
        id_case{"P 99999999999", nullptr, "99999999999"}, id_case{"-C:2147483648", "-C:0", "2147483648"},
        id_case{"A 0x100000000 more", "A 0 more", "0x100000000"},
        // After a letter whose mode needs no window, no window (0).
        id_case{"/s 99999999999", "/s 0", nullptr}, id_case{"-S:-0x80000001 more", "-S:0 more", nullptr},
        id_case{"/x 2147483648", "/x 0", nullptr}, id_case{"h 0XFFFFFFFFFFFFFFFFFFFF", "h 0", nullptr},
        // No number where WinMain would read one: left for it to read as 0.
        id_case{"/p abc", nullptr, nullptr}, id_case{"/p 0x", nullptr, nullptr}, id_case{"/p 0xg1", nullptr, nullptr},
        id_case{"/p -", nullptr, nullptr}, id_case{"/p ", nullptr, nullptr}, id_case{"/p --5", nullptr, nullptr},
        // No id to read: no blank or colon right after the letter.
        id_case{"/p0x10", nullptr, nullptr}, id_case{"/p\t0x10", nullptr, nullptr},
        id_case{"/pp 0x10", nullptr, nullptr}, id_case{"//s 0x10", nullptr, nullptr},
        id_case{"/ 0x10", nullptr, nullptr}, id_case{"", nullptr, nullptr}, id_case{"/", nullptr, nullptr}));

}  // namespace

namespace {

// Ids one past 2^64: a reading that wraps at 64 bits would hand WinMain 1.
INSTANTIATE_TEST_SUITE_P(
    PastSixtyFourBits, WindowIdArgument,
    ::testing::Values(id_case{"/p 0x10000000000000001", nullptr, "0x10000000000000001"},
                      id_case{"/c:18446744073709551617", "/c:0", "18446744073709551617"},
                      id_case{"/a -18446744073709551617", "/a 0", "-18446744073709551617"}));

}  // namespace
