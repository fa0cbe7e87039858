// The tests' own waits: a time limit is real time, however long each look
// takes. Under Wine one look (a screenshot, a probe program run) can take
// seconds; a wait that counted only its pauses between looks once ran for
// 30 minutes where 120 seconds were meant.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e_support.h"

namespace {

long milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST(TestWaits, ATimeLimitCountsTheTimeEachLookTakes)
{
    const int look_ms = 150;
    const int limit_ms = 600;
    int looks = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool ready = wait_until(
        [&] {
            looks++;
            sleep_ms(look_ms);
            return false;
        },
        limit_ms);
    const long taken_ms = milliseconds_since(start);
    EXPECT_FALSE(ready);
    EXPECT_GE(taken_ms, limit_ms);
    // The limit, the look under way when it passed and the last one; a wait
    // that counted its pauses alone would take about 30 looks.
    EXPECT_LT(taken_ms, limit_ms + 4 * look_ms) << looks << " looks";
}

TEST(TestWaits, ALookThatHoldsEndsTheWait)
{
    int looks = 0;
    EXPECT_TRUE(wait_until([&] { return ++looks == 3; }, 10000));
    EXPECT_EQ(looks, 3);
}

}  // namespace
