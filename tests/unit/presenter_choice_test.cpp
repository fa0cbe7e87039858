// The start-up's choice of display system for a full-screen run: which
// command lines are full-screen ones, and what SORVANE_DISPLAY and
// WAYLAND_DISPLAY make of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The owner of the full-screen run's boxes, read as WinMain reads the host's
// window: after the letter, a blank or a colon, then atoi.
TEST(WindowAfterLetter, IsWhatWinMainReadsAsTheHostsWindow)
{
    const struct {
        const char *command_line;
        long window;
    } cases[] = {
        {"/s 1234", 1234}, {"-s:77", 77}, {"s  12x", 12}, {"/s -5", -5}, {"/s", 0},
        {"/s1234", 0},     {"/s abc", 0}, {"", 0},        {"/", 0},      {"/S 2147483647", 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(window_after_letter(c.command_line), c.window) << c.command_line;
}

struct hack_case {
    std::vector<const char *> arguments;  // after the program's name
    const char *wayland_socket;
    const char *wayland_display;
    const char *x_display;
    const char *xscreensaver_window;
    bool wanted;
};

void PrintTo(const hack_case &c, std::ostream *out)
{
    *out << "sorvane";
    for (const char *argument : c.arguments)
        *out << " '" << argument << "'";
    *out << " WAYLAND_SOCKET=" << (c.wayland_socket ? c.wayland_socket : "(unset)")
         << " WAYLAND_DISPLAY=" << (c.wayland_display ? c.wayland_display : "(unset)")
         << " DISPLAY=" << (c.x_display ? c.x_display : "(unset)")
         << " XSCREENSAVER_WINDOW=" << (c.xscreensaver_window ? c.xscreensaver_window : "(unset)");
}

class WaylandHack : public ::testing::TestWithParam<hack_case> {
};

TEST_P(WaylandHack, RunsForAHandedOverConnectionOrRootWithoutX)
{
    const hack_case c = GetParam();
    std::vector<const char *> argv = {"sorvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.push_back(nullptr);
    EXPECT_EQ(wayland_hack_wanted(static_cast<int>(argv.size()) - 1, argv.data(), c.wayland_socket,
                                  c.wayland_display, c.x_display, c.xscreensaver_window),
              c.wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaylandHack,
    ::testing::Values(
        // A locker's background program: a host's command line, whatever else is set.
        hack_case{{}, "5", nullptr, nullptr, nullptr, true},
        hack_case{{"-root"}, "5", nullptr, ":0", nullptr, true},
        hack_case{{"--root"}, "5", "wayland-1", nullptr, nullptr, true},
        hack_case{{"/s"}, "5", nullptr, nullptr, "0x200001", true},
        hack_case{{""}, "5", nullptr, nullptr, nullptr, true},
        // ... but the other modes, more words, or more after the letter are
        // WinMain's as ever: the rule a host's XSCREENSAVER_WINDOW follows.
        hack_case{{"-S"}, "5", nullptr, nullptr, nullptr, true},
        hack_case{{"/saver"}, "5", nullptr, nullptr, nullptr, false},
        hack_case{{"/s:5"}, "5", nullptr, nullptr, nullptr, false},
        hack_case{{"/s 5"}, "5", nullptr, nullptr, nullptr, false},
        hack_case{{"/c"}, "5", nullptr, nullptr, nullptr, false},
        hack_case{{"/p", "123"}, "5", nullptr, nullptr, nullptr, false},
        hack_case{{"-root", "-fps"}, "5", nullptr, nullptr, nullptr, false},
        // -root in a Wayland session with no X to draw on.
        hack_case{{"-root"}, nullptr, "wayland-1", nullptr, nullptr, true},
        hack_case{{"--root"}, "", "wayland-1", "", nullptr, true},
        // An X display or a host's window keeps the X11 display hack.
        hack_case{{"-root"}, nullptr, "wayland-1", ":0", nullptr, false},
        hack_case{{"-root"}, nullptr, "wayland-1", nullptr, "0x200001", false},
        hack_case{{"-root"}, nullptr, "wayland-1", nullptr, "", true},
        hack_case{{"-root"}, nullptr, nullptr, nullptr, nullptr, false},
        hack_case{{"/s"}, nullptr, "wayland-1", nullptr, nullptr, false},
        hack_case{{}, nullptr, "wayland-1", nullptr, nullptr, false}));

}  // namespace
