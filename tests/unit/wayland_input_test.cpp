// The input that ends the Wayland run, played to the seat's listeners as the
// compositor would send it: a key press (not a modifier or lock key alone,
// as the keymap tells them), a pointer move to another pixel than where the
// pointer came onto the rain, a button press or a touch ends it; where the
// pointer enters, a scroll, releases, and events that carry no change do
// not. So does the keyboard taken away for longer than a moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>
#include <vector>

#include "wayland_input.h"

namespace {

enum event_kind {
    POINTER_ENTER,  // at x, y
    POINTER_LEAVE,
    POINTER_MOTION,  // to x, y
    BUTTON_PRESS,
    BUTTON_RELEASE,
    AXIS,           // by x
    AXIS_DISCRETE,  // by x steps
    AXIS_VALUE120,  // by x 120ths of a step
    AXIS_STOP,
    POINTER_FRAME,
    KEYMAP,          // the keymap_kind x
    KEYBOARD_ENTER,  // onto the run's surface number x
    KEYBOARD_LEAVE,
    SURFACE_CLOSED,  // the run's surface number x, by the compositor
    KEY_PRESS,       // the key of Linux code x
    KEY_RELEASE,
    MODIFIERS,
    TOUCH_DOWN,
    TOUCH_UP,
    FRAMES,  // x frames of the run go by
};

enum keymap_kind {
    US,
    CAPS_LOCK_AS_ESCAPE,
    CAPS_LOCK_AS_CONTROL,
    VIRTUAL,    // as a virtual keyboard (wtype) makes it: shift on code 1, x on code 2
    NO_KEYMAP,  // the keyboard gives none
    UNREADABLE,
};

struct event {
    event_kind kind;
    double x = 0;
    double y = 0;
};

struct input_case {
    const char *name;
    std::vector<event> events;
    bool ends;
};

void PrintTo(const input_case &c, std::ostream *out)
{
    *out << c.name;
}

// The keymap's text as a compositor hands it over: self-contained, ended
// by a 0 byte.
std::string keymap_text(keymap_kind kind)
{
    if (kind == UNREADABLE)
        return "xkb_keymap { not a keymap";
    if (kind == VIRTUAL)
        return "xkb_keymap {\n"
               "xkb_keycodes \"(unnamed)\" { minimum = 8; maximum = 10; <K1> = 9; <K2> = 10; };\n"
               "xkb_types \"(unnamed)\" { include \"complete\" };\n"
               "xkb_compatibility \"(unnamed)\" { include \"complete\" };\n"
               "xkb_symbols \"(unnamed)\" { key <K1> {[Shift_L]}; key <K2> {[x]}; };\n"
               "};\n";
    const char *options = kind == CAPS_LOCK_AS_ESCAPE ? "caps:escape" : kind == CAPS_LOCK_AS_CONTROL ? "ctrl:nocaps" : "";
    const xkb_rule_names names = {"evdev", "pc105", "us", "", options};
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    xkb_keymap *keymap = context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                            : nullptr;
    std::string text;
    if (keymap != nullptr) {
        char *made = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        text = made != nullptr ? made : "";
        free(made);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return text;
}

void send_keymap(wayland_seat *seat, keymap_kind kind)
{
    const std::string text = keymap_text(kind);
    ASSERT_FALSE(text.empty());
    const int file = memfd_create("keymap", MFD_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, text.c_str(), text.size() + 1), static_cast<ssize_t>(text.size() + 1));
    ending_keyboard_listener.keymap(
        seat, nullptr, kind == NO_KEYMAP ? WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP : WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1,
        file, static_cast<std::uint32_t>(text.size() + 1));
}

// The run's surfaces, which the listeners only compare.
wl_surface *surface_number(double number)
{
    static char surfaces[3];
    return reinterpret_cast<wl_surface *>(&surfaces[static_cast<int>(number)]);
}

// Plays an event; true when the run's once-a-frame test finds the keyboard
// taken away.
bool play(wayland_session *session, wayland_seat *seat, const event &e)
{
    const wl_fixed_t x = wl_fixed_from_double(e.x);
    const wl_fixed_t y = wl_fixed_from_double(e.y);
    const wl_pointer_listener &pointer = ending_pointer_listener;
    const wl_keyboard_listener &keyboard = ending_keyboard_listener;
    const wl_touch_listener &touch = ending_touch_listener;
    wl_array no_keys;
    wl_array_init(&no_keys);
    switch (e.kind) {
    case POINTER_ENTER:
        pointer.enter(seat, nullptr, 1, nullptr, x, y);
        break;
    case POINTER_LEAVE:
        pointer.leave(seat, nullptr, 2, nullptr);
        break;
    case POINTER_MOTION:
        pointer.motion(seat, nullptr, 10, x, y);
        break;
    case BUTTON_PRESS:
        pointer.button(seat, nullptr, 3, 11, 0x110, WL_POINTER_BUTTON_STATE_PRESSED);
        break;
    case BUTTON_RELEASE:
        pointer.button(seat, nullptr, 3, 11, 0x110, WL_POINTER_BUTTON_STATE_RELEASED);
        break;
    case AXIS:
        pointer.axis(seat, nullptr, 12, WL_POINTER_AXIS_VERTICAL_SCROLL, x);
        break;
    case AXIS_DISCRETE:
        pointer.axis_discrete(seat, nullptr, WL_POINTER_AXIS_VERTICAL_SCROLL, static_cast<std::int32_t>(e.x));
        break;
    case AXIS_VALUE120:
        pointer.axis_value120(seat, nullptr, WL_POINTER_AXIS_VERTICAL_SCROLL, static_cast<std::int32_t>(e.x));
        break;
    case AXIS_STOP:
        pointer.axis_stop(seat, nullptr, 13, WL_POINTER_AXIS_VERTICAL_SCROLL);
        break;
    case POINTER_FRAME:
        pointer.frame(seat, nullptr);
        break;
    case KEYMAP:
        send_keymap(seat, static_cast<keymap_kind>(e.x));
        break;
    case KEYBOARD_ENTER:
        keyboard.enter(seat, nullptr, 4, surface_number(e.x), &no_keys);
        break;
    case KEYBOARD_LEAVE:
        keyboard.leave(seat, nullptr, 4, nullptr);
        break;
    case SURFACE_CLOSED:
        keyboard_surface_closed(session, surface_number(e.x));
        break;
    case KEY_PRESS:
        keyboard.key(seat, nullptr, 5, 14, static_cast<std::uint32_t>(e.x), WL_KEYBOARD_KEY_STATE_PRESSED);
        break;
    case KEY_RELEASE:
        keyboard.key(seat, nullptr, 5, 14, static_cast<std::uint32_t>(e.x), WL_KEYBOARD_KEY_STATE_RELEASED);
        break;
    case MODIFIERS:
        keyboard.modifiers(seat, nullptr, 6, 1, 0, 0, 0);
        break;
    case TOUCH_DOWN:
        touch.down(seat, nullptr, 7, 15, nullptr, 0, x, y);
        break;
    case TOUCH_UP:
        touch.up(seat, nullptr, 8, 16, 0);
        break;
    case FRAMES:
        for (int frame = 0; frame < static_cast<int>(e.x); frame++)
            if (keyboard_taken_away(session))
                return true;
        break;
    }
    return false;
}

class EndingInput : public ::testing::TestWithParam<input_case> {
};

TEST_P(EndingInput, EndsTheRunOnlyWhenThePersonCameBack)
{
    const input_case &c = GetParam();
    wayland_session session;
    session.seats.emplace_back(new wayland_seat);
    wayland_seat *seat = session.seats.back().get();
    seat->session = &session;
    bool taken = false;
    for (const event &e : c.events)
        taken = play(&session, seat, e) || taken;
    EXPECT_EQ(session.input_ended || taken, c.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndingInput,
    ::testing::Values(
        // The pointer left anywhere: where it comes onto a surface is the start.
        input_case{"EnterAlone", {{POINTER_ENTER, 700, 500}, {POINTER_FRAME}}, false},
        input_case{"MotionToWhereItEntered", {{POINTER_ENTER, 700, 500}, {POINTER_MOTION, 700, 500}}, false},
        input_case{"EnterAgainElsewhereAfterASurfaceChanged",
                   {{POINTER_ENTER, 700, 500}, {POINTER_LEAVE}, {POINTER_ENTER, 10, 20}, {POINTER_MOTION, 10, 20}},
                   false},
        input_case{"MotionBeforeAnyEnter", {{POINTER_MOTION, 3, 4}}, false},
        input_case{"MotionAfterLeave", {{POINTER_ENTER, 1, 1}, {POINTER_LEAVE}, {POINTER_MOTION, 5, 5}}, false},
        // A move from there to another whole pixel, as the X11 run sees
        // the pointer, however small.
        input_case{"MotionAway", {{POINTER_ENTER, 700, 500}, {POINTER_MOTION, 701, 500}}, true},
        input_case{"SubpixelMotion", {{POINTER_ENTER, 700, 500}, {POINTER_MOTION, 700, 500.25}}, false},
        input_case{"SubpixelMotionsWithinThePixel",
                   {{POINTER_ENTER, 700.25, 500.5}, {POINTER_MOTION, 700.75, 500.0}, {POINTER_MOTION, 700.5, 500.99}},
                   false},
        input_case{"SubpixelMotionIntoTheNextPixel", {{POINTER_ENTER, 700.75, 500}, {POINTER_MOTION, 701, 500}}, true},
        input_case{"SubpixelMotionIntoThePixelAbove", {{POINTER_ENTER, 700, 500.25}, {POINTER_MOTION, 700, 499.75}},
                   true},
        input_case{"MotionAwayAfterReentering",
                   {{POINTER_ENTER, 1, 1}, {POINTER_LEAVE}, {POINTER_ENTER, 9, 9}, {POINTER_MOTION, 1, 1}}, true},
        // Buttons: presses, not releases. The wheel alone, as in the other
        // runs: scrolls of every kind leave the position as it was.
        input_case{"ButtonPress", {{BUTTON_PRESS}}, true},
        input_case{"ButtonRelease", {{BUTTON_RELEASE}}, false},
        input_case{"Scroll",
                   {{POINTER_ENTER, 700, 500}, {AXIS, 10}, {AXIS_DISCRETE, 1}, {AXIS_VALUE120, 120}, {POINTER_FRAME}},
                   false},
        input_case{"ScrollBack", {{AXIS, -15}, {AXIS_DISCRETE, -1}, {AXIS_VALUE120, -60}, {AXIS_STOP}}, false},
        // Keys: a press, not the keyboard coming to us with keys held, a
        // release, or a modifier's state.
        input_case{"KeyPress", {{KEYMAP, US}, {KEYBOARD_ENTER, 1}, {KEY_PRESS, KEY_A}}, true},
        input_case{"KeyboardEnterAndRelease", {{KEYBOARD_ENTER, 1}, {KEY_RELEASE, KEY_A}, {MODIFIERS}}, false},
        // A modifier or lock key alone does not end it, by what the keymap
        // makes of the key; the other keys do.
        input_case{"ModifierAndLockKeysAlone",
                   {{KEYMAP, US},
                    {KEY_PRESS, KEY_LEFTSHIFT},
                    {KEY_PRESS, KEY_RIGHTSHIFT},
                    {KEY_PRESS, KEY_LEFTCTRL},
                    {KEY_PRESS, KEY_RIGHTCTRL},
                    {KEY_PRESS, KEY_LEFTALT},
                    {KEY_PRESS, KEY_RIGHTALT},
                    {KEY_PRESS, KEY_LEFTMETA},
                    {KEY_PRESS, KEY_RIGHTMETA},
                    {KEY_PRESS, KEY_COMPOSE},
                    {KEY_PRESS, KEY_CAPSLOCK},
                    {KEY_PRESS, KEY_NUMLOCK},
                    {KEY_PRESS, KEY_SCROLLLOCK}},
                   false},
        input_case{"ModifierThenLetter", {{KEYMAP, US}, {KEY_PRESS, KEY_LEFTSHIFT}, {KEY_PRESS, KEY_A}}, true},
        input_case{"FunctionKey", {{KEYMAP, US}, {KEY_PRESS, KEY_F5}}, true},
        input_case{"ArrowKey", {{KEYMAP, US}, {KEY_PRESS, KEY_UP}}, true},
        input_case{"Space", {{KEYMAP, US}, {KEY_PRESS, KEY_SPACE}}, true},
        input_case{"CapsLockMadeEscape", {{KEYMAP, CAPS_LOCK_AS_ESCAPE}, {KEY_PRESS, KEY_CAPSLOCK}}, true},
        input_case{"CapsLockMadeControl", {{KEYMAP, CAPS_LOCK_AS_CONTROL}, {KEY_PRESS, KEY_CAPSLOCK}}, false},
        input_case{"VirtualKeyboardsShift", {{KEYMAP, VIRTUAL}, {KEY_PRESS, 1}}, false},
        input_case{"VirtualKeyboardsLetter", {{KEYMAP, VIRTUAL}, {KEY_PRESS, 2}}, true},
        input_case{"ModifierWithoutAKeymap", {{KEYMAP, NO_KEYMAP}, {KEY_PRESS, KEY_LEFTCTRL}}, false},
        input_case{"LetterWithoutAKeymap", {{KEYMAP, NO_KEYMAP}, {KEY_PRESS, KEY_A}}, true},
        input_case{"ModifierWithAnUnreadableKeymap", {{KEYMAP, UNREADABLE}, {KEY_PRESS, KEY_LEFTALT}}, false},
        input_case{"KeyPastTheKeyCodes", {{KEYMAP, US}, {KEY_PRESS, 5000}}, true},
        // The keyboard taken away, by another program or with the surface
        // that had it, for longer than a moment; not moved between the
        // run's surfaces, nor given back at once.
        input_case{"KeyboardTakenAway", {{KEYBOARD_ENTER, 1}, {KEYBOARD_LEAVE}, {FRAMES, KEYBOARD_AWAY_FRAMES + 1}},
                   true},
        input_case{"KeyboardAwayForAMoment", {{KEYBOARD_ENTER, 1}, {KEYBOARD_LEAVE}, {FRAMES, KEYBOARD_AWAY_FRAMES}},
                   false},
        input_case{"KeyboardGivenBack",
                   {{KEYBOARD_ENTER, 1},
                    {KEYBOARD_LEAVE},
                    {FRAMES, KEYBOARD_AWAY_FRAMES},
                    {KEYBOARD_ENTER, 1},
                    {FRAMES, 3 * KEYBOARD_AWAY_FRAMES}},
                   false},
        input_case{"KeyboardAwayAgainCountsAfresh",
                   {{KEYBOARD_ENTER, 1},
                    {KEYBOARD_LEAVE},
                    {FRAMES, KEYBOARD_AWAY_FRAMES},
                    {KEYBOARD_ENTER, 2},
                    {FRAMES, 1},
                    {KEYBOARD_LEAVE},
                    {FRAMES, KEYBOARD_AWAY_FRAMES}},
                   false},
        input_case{"KeyboardMovedBetweenTheRunsSurfaces",
                   {{KEYBOARD_ENTER, 1}, {KEYBOARD_LEAVE}, {KEYBOARD_ENTER, 2}, {FRAMES, 3 * KEYBOARD_AWAY_FRAMES}},
                   false},
        input_case{"KeyboardNeverCame", {{KEYBOARD_LEAVE}, {FRAMES, 3 * KEYBOARD_AWAY_FRAMES}}, false},
        input_case{"SurfaceWithTheKeyboardClosed",
                   {{KEYBOARD_ENTER, 1}, {SURFACE_CLOSED, 1}, {FRAMES, KEYBOARD_AWAY_FRAMES + 1}}, true},
        input_case{"AnotherSurfaceClosed",
                   {{KEYBOARD_ENTER, 1}, {SURFACE_CLOSED, 2}, {FRAMES, 3 * KEYBOARD_AWAY_FRAMES}}, false},
        // Touch: the finger coming down.
        input_case{"TouchDown", {{TOUCH_DOWN, 5, 5}}, true},
        input_case{"TouchUpAlone", {{TOUCH_UP}}, false}),
    [](const ::testing::TestParamInfo<input_case> &c) { return std::string(c.param.name); });

TEST(EndingInput, TheKeymapsDescriptorIsClosed)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[1]);
    wayland_session session;
    wayland_seat seat;
    seat.session = &session;
    ending_keyboard_listener.keymap(&seat, nullptr, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, pipe_ends[0], 100);
    EXPECT_TRUE(seat.modifier_keys.test(KEY_LEFTSHIFT));  // unreadable: the kernel's modifier keys
    EXPECT_EQ(fcntl(pipe_ends[0], F_GETFD), -1);
    EXPECT_FALSE(session.input_ended);
}

}  // namespace
