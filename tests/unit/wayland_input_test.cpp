// The input that ends the Wayland run, played to the seat's listeners as the
// compositor would send it: a key press, a pointer move from where the
// pointer came onto the rain, a button press, a scroll or a touch ends it;
// where the pointer enters, releases, and events that carry no change do not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
    AXIS_STOP,
    POINTER_FRAME,
    KEYBOARD_ENTER,
    KEY_PRESS,
    KEY_RELEASE,
    MODIFIERS,
    TOUCH_DOWN,
    TOUCH_UP,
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

void play(wayland_seat *seat, const event &e)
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
    case AXIS_STOP:
        pointer.axis_stop(seat, nullptr, 13, WL_POINTER_AXIS_VERTICAL_SCROLL);
        break;
    case POINTER_FRAME:
        pointer.frame(seat, nullptr);
        break;
    case KEYBOARD_ENTER:
        keyboard.enter(seat, nullptr, 4, nullptr, &no_keys);
        break;
    case KEY_PRESS:
        keyboard.key(seat, nullptr, 5, 14, 30, WL_KEYBOARD_KEY_STATE_PRESSED);
        break;
    case KEY_RELEASE:
        keyboard.key(seat, nullptr, 5, 14, 30, WL_KEYBOARD_KEY_STATE_RELEASED);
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
    }
}

class EndingInput : public ::testing::TestWithParam<input_case> {
};

TEST_P(EndingInput, EndsTheRunOnlyWhenThePersonCameBack)
{
    const input_case &c = GetParam();
    wayland_session session;
    wayland_seat seat;
    seat.session = &session;
    for (const event &e : c.events)
        play(&seat, e);
    EXPECT_EQ(session.input_ended, c.ends);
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
        // Any move from there, however small.
        input_case{"MotionAway", {{POINTER_ENTER, 700, 500}, {POINTER_MOTION, 701, 500}}, true},
        input_case{"SubpixelMotion", {{POINTER_ENTER, 700, 500}, {POINTER_MOTION, 700, 500.25}}, true},
        input_case{"MotionAwayAfterReentering",
                   {{POINTER_ENTER, 1, 1}, {POINTER_LEAVE}, {POINTER_ENTER, 9, 9}, {POINTER_MOTION, 1, 1}}, true},
        // Buttons and scrolls: presses and turns, not releases or stops.
        input_case{"ButtonPress", {{BUTTON_PRESS}}, true},
        input_case{"ButtonRelease", {{BUTTON_RELEASE}}, false},
        input_case{"Scroll", {{AXIS, 10}}, true},
        input_case{"ScrollOfNothing", {{AXIS, 0}, {AXIS_STOP}, {POINTER_FRAME}}, false},
        input_case{"ScrollStep", {{AXIS_DISCRETE, -1}}, true},
        // Keys: a press, not the keyboard coming to us with keys held, a
        // release, or a modifier's state.
        input_case{"KeyPress", {{KEYBOARD_ENTER}, {KEY_PRESS}}, true},
        input_case{"KeyboardEnterAndRelease", {{KEYBOARD_ENTER}, {KEY_RELEASE}, {MODIFIERS}}, false},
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
    EXPECT_EQ(fcntl(pipe_ends[0], F_GETFD), -1);
    EXPECT_FALSE(session.input_ended);
}

}  // namespace
