// Window timers on a clock the test sets: ticks keep to start + n * interval
// and ticks missed are dropped, not delivered as a burst.
#include <gtest/gtest.h>

#include <cstdint>

#include "window_timers.h"

namespace {

// Tests the timer functions by passing each call a time in nanoseconds, so no test sleeps or reads
// a clock. A timer is set with add_timer, then taken with take_due_timer or asked about with
// time_to_next_timer. Those calls take no timer object, so what one test sets is still there until
// removed, and the fixture clears both windows after each test.
const std::int64_t MS = 1000000;  // nanoseconds
// The test never looks behind these handles; they only have to differ, so that timers can be told
// apart by window.
const HWND WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x400001));
const HWND OTHER_WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x400002));

class WindowTimers : public ::testing::Test {
protected:
    void TearDown() override
    {
        remove_window_timers(WINDOW);
        remove_window_timers(OTHER_WINDOW);
    }

    // The times at which `take_due_timer` yields a tick when asked at each
    // of `asked`, in order.
    static std::vector<std::int64_t> ticks_when_asked(const std::vector<std::int64_t> &asked)
    {
        std::vector<std::int64_t> ticks;
        for (std::int64_t now : asked) {
            // Only whether a tick came matters here. Each time is asked once, so listing a time
            // twice in `asked` shows whether a second tick was waiting.
            MSG message;
            if (take_due_timer(now, &message))
                ticks.push_back(now);
        }
        return ticks;
    }
};

TEST_F(WindowTimers, TicksKeepToTheirGridHoweverLateTheyAreTaken)
{
    ASSERT_TRUE(add_timer(WINDOW, 1, 15, nullptr, 1000 * MS));
    EXPECT_EQ(time_to_next_timer(1000 * MS), 15 * MS);
    // Late takes (at 1017, 1031) do not push the next ticks back: 1045, 1060.
    EXPECT_EQ(ticks_when_asked({1014 * MS, 1017 * MS, 1029 * MS, 1031 * MS, 1044 * MS, 1045 * MS, 1059 * MS,
                                1060 * MS}),
              (std::vector<std::int64_t>{1017 * MS, 1031 * MS, 1045 * MS, 1060 * MS}));
    // The grid is 1000 + n * 15, so after 1060 comes 1075, which is 14 ms away from 1061.
    EXPECT_EQ(time_to_next_timer(1061 * MS), 14 * MS);
}

TEST_F(WindowTimers, MissedTicksGiveOneMessageNotABurst)
{
    // Grid points 15 to 195 have all passed by 200. The second ask at 200 must find nothing, and
    // 210 is the next point on the grid, not 215.
    ASSERT_TRUE(add_timer(WINDOW, 1, 15, nullptr, 0));
    // Stalled from 15 to 200 ms: one tick at 200, the next at 210.
    EXPECT_EQ(ticks_when_asked({200 * MS, 200 * MS, 205 * MS, 209 * MS, 210 * MS}),
              (std::vector<std::int64_t>{200 * MS, 210 * MS}));
}

TEST_F(WindowTimers, TheMessageNamesTheWindowTheTimerAndItsProcedure)
{
    const TIMERPROC procedure = [](HWND, UINT, UINT_PTR, DWORD) {};
    ASSERT_TRUE(add_timer(WINDOW, 7, 15, procedure, 0));
    MSG message;
    ASSERT_TRUE(take_due_timer(15 * MS, &message));
    EXPECT_EQ(message.hwnd, WINDOW);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, reinterpret_cast<LPARAM>(procedure));
}

TEST_F(WindowTimers, SettingATimerAgainRestartsItAndShortIntervalsAreRaised)
{
    ASSERT_TRUE(add_timer(WINDOW, 1, 15, nullptr, 0));
    ASSERT_TRUE(add_timer(WINDOW, 1, 1, nullptr, 7 * MS));
    EXPECT_EQ(time_to_next_timer(7 * MS), TIMER_MINIMUM_MS * MS);
    // The second setting starts at 7 with its 1 ms raised to 10, so ticks fall at 17 and 27.
    // Silence at 15 shows the first setting is gone.
    EXPECT_EQ(ticks_when_asked({15 * MS, 17 * MS, 26 * MS, 27 * MS}), (std::vector<std::int64_t>{17 * MS, 27 * MS}));
}

TEST_F(WindowTimers, TheSoonestTimerComesFirstAndRemovedTimersNeverCome)
{
    ASSERT_TRUE(add_timer(WINDOW, 1, 40, nullptr, 0));
    ASSERT_TRUE(add_timer(OTHER_WINDOW, 1, 15, nullptr, 0));
    ASSERT_TRUE(add_timer(WINDOW, 2, 20, nullptr, 0));
    MSG message;
    // At 50 all three are overdue. They come by due time (15, 20, 40), not in the order they were
    // added.
    ASSERT_TRUE(take_due_timer(50 * MS, &message));
    EXPECT_EQ(message.hwnd, OTHER_WINDOW);
    // The first timer's next tick is now at 60, so it does not come again at 50.
    ASSERT_TRUE(take_due_timer(50 * MS, &message));
    EXPECT_EQ(message.wParam, 2u);

    EXPECT_TRUE(remove_timer(WINDOW, 2));
    EXPECT_FALSE(remove_timer(WINDOW, 2));
    remove_window_timers(OTHER_WINDOW);
    ASSERT_TRUE(take_due_timer(50 * MS, &message));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.hwnd, WINDOW);
    EXPECT_FALSE(take_due_timer(50 * MS, &message));
    remove_window_timers(WINDOW);
    // With no timer left the answer is -1, which cannot be mistaken for 0, a timer due now.
    EXPECT_EQ(time_to_next_timer(50 * MS), -1);
}

}  // namespace
