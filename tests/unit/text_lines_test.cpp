// Lines of static texts and messages: their own breaks, and wrapping.
#include <gtest/gtest.h>

#include "text_lines.h"

namespace {

// One pixel a character keeps the widths readable.
int one_pixel_a_character(const std::string &text, const void *context)
{
    (void)context;
    return static_cast<int>(text.size());
}

struct layout_case {
    const char *text;
    int max_width;
    std::vector<std::string> lines;
};

TEST(TextLines, KeepsBreaksAndWrapsAtBlanks)
{
    const layout_case cases[] = {
        {"", 10, {""}},
        {"one\ntwo", 0, {"one", "two"}},
        {"one\r\ntwo\rthree\n", 0, {"one", "two", "three", ""}},
        {"a\n\nb", 0, {"a", "", "b"}},
        {"aa bb cc", 0, {"aa bb cc"}},
        {"aa bb cc", 8, {"aa bb cc"}},
        {"aa bb cc", 7, {"aa bb", "cc"}},
        {"aa bb cc", 5, {"aa bb", "cc"}},
        {"aa bb cc", 4, {"aa", "bb", "cc"}},
        {"aa   bb", 4, {"aa", "bb"}},                 // the blanks at a wrap go
        {"toolongword aa", 4, {"toolongword", "aa"}},  // a long word is not cut
        {"solves the Problem\n,doesn't it ?", 12, {"solves the", "Problem", ",doesn't it", "?"}},
    };
    for (const layout_case &c : cases)
        EXPECT_EQ(lay_out_lines(c.text, c.max_width, one_pixel_a_character, nullptr), c.lines)
            << '"' << c.text << "\" at " << c.max_width;
}

}  // namespace
