// The start-up's choice of display system for a full-screen run: which
// command lines are full-screen ones, and what SORVANE_DISPLAY and
// WAYLAND_DISPLAY make of them.
#include <gtest/gtest.h>

#include <string>

#include "presenter_choice.h"

namespace {

struct display_case {
    const char *sorvane_display;  // null: unset
    const char *wayland_display;  // null: unset
    display_choice expected;
};

void PrintTo(const display_case &c, std::ostream *out)
{
    *out << "SORVANE_DISPLAY=" << (c.sorvane_display ? c.sorvane_display : "(unset)")
         << " WAYLAND_DISPLAY=" << (c.wayland_display ? c.wayland_display : "(unset)");
}

class DisplayChoice : public ::testing::TestWithParam<display_case> {
};

TEST_P(DisplayChoice, FollowsTheSessionUnlessForced)
{
    const display_case c = GetParam();
    EXPECT_EQ(choose_display(c.sorvane_display, c.wayland_display), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayChoice,
                         ::testing::Values(
                             // The session decides: Wayland tried where one is named.
                             display_case{nullptr, nullptr, DISPLAY_X11},
                             display_case{nullptr, "", DISPLAY_X11},
                             display_case{nullptr, "wayland-1", DISPLAY_WAYLAND_IF_OFFERED},
                             display_case{"", "wayland-1", DISPLAY_WAYLAND_IF_OFFERED},
                             // Forced either way, whatever the session.
                             display_case{"x11", "wayland-1", DISPLAY_X11},
                             display_case{"wayland", nullptr, DISPLAY_WAYLAND_ONLY},
                             display_case{"wayland", "wayland-1", DISPLAY_WAYLAND_ONLY},
                             // Anything else is refused, not guessed at.
                             display_case{"X11", "wayland-1", DISPLAY_CHOICE_UNKNOWN},
                             display_case{"wayland ", nullptr, DISPLAY_CHOICE_UNKNOWN},
                             display_case{"xwayland", "wayland-1", DISPLAY_CHOICE_UNKNOWN}));

TEST(FullScreenLetter, IsTheSaversLetterAfterAnOptionalDashOrSlash)
{
    const struct {
        const char *command_line;
        bool full_screen;
    } cases[] = {
        {"/s", true},  {"-s", true},  {"s", true},   {"/S", true},    {"-S 1234", true}, {"/sx", true},
        {"", false},   {"/", false},  {"-", false},  {"/c", false},   {"/p 1234", false}, {"//s", false},
        {" /s", false}, {"x", false}, {"/a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(full_screen_letter(c.command_line), c.full_screen) << '"' << c.command_line << '"';
}

}  // namespace
