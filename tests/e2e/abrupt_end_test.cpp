// The full-screen saver ended from outside at any moment of its start or its
// run: the X server goes away, or a stop signal comes. Each moment is tried
// several times, since what is being started when it comes varies from try
// to try.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "e2e_support.h"

namespace {

const int TRIES = 4;
// Long enough to tell a hang from an end on a busy machine; the figures the
// tests print show how long the ends really took.
const int HANG_MS = 10000;

std::string moment_name(const ::testing::TestParamInfo<int> &info)
{
    return "At" + std::to_string(info.param) + "ms";
}

struct outcome_counts {
    std::map<std::string, int> outcomes;
    long longest_end_ms = 0;

    void add(const std::string &outcome, long end_ms)
    {
        outcomes[outcome]++;
        longest_end_ms = std::max(longest_end_ms, end_ms);
    }
    void print(int moment_ms) const
    {
        std::printf("at %d ms:", moment_ms);
        for (const auto &[outcome, count] : outcomes)
            std::printf(" %d x %s;", count, outcome.c_str());
        std::printf(" longest end %ld ms\n", longest_end_ms);
    }
};

long milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// No window of the saver stays on the server.
bool no_window_left_on(const x_server &server)
{
    return output_on_display(server, "xwininfo -root -children | grep -c '^ *0x'") == "0";
}

class XServerLoss : public ::testing::TestWithParam<int> {
};

// The server is killed outright, so that nothing of it is left to answer.
TEST_P(XServerLoss, EndsTheRunAtOnceWithOneLineAndFreesTheLock)
{
    const int moment_ms = GetParam();
    outcome_counts counts;
    for (int attempt = 0; attempt < TRIES; attempt++) {
        x_server server;
        ASSERT_TRUE(start_x_server(&server, "640x480x16"));
        const std::string runtime_dir = server.runtime_dir;
        program_run saver;
        ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));
        sleep_ms(moment_ms);
        kill_x_server(&server);
        const auto killed = std::chrono::steady_clock::now();

        int code = -1000;
        const bool ended = wait_for_exit(&saver, HANG_MS, &code);
        const long end_ms = milliseconds_since(killed);
        const std::string output = program_output(&saver);
        EXPECT_TRUE(ended) << "try " << attempt << ": still running " << HANG_MS << " ms after the server went";
        // Killed before the saver reached it, the server is simply not there.
        const bool lost = code == 255 && output == "sorvane: lost the connection to the X display\n";
        const bool never_there = code == 1 && output.find("cannot open the X display") != std::string::npos &&
                                 output.find('\n') == output.size() - 1;
        EXPECT_TRUE(lost || never_there) << "try " << attempt << ": exit code " << code << ", output: " << output;
        EXPECT_TRUE(saver_lock_is_free(runtime_dir)) << "try " << attempt;
        counts.add(ended ? "exit " + std::to_string(code) : "hang", end_ms);
        end_program(&saver);
        stop_x_server(&server);
    }
    counts.print(moment_ms);
}

INSTANTIATE_TEST_SUITE_P(Moments, XServerLoss, ::testing::Values(0, 50, 70, 85, 100, 120, 150, 200, 400, 1500),
                         moment_name);

class StopSignal : public ::testing::TestWithParam<int> {
protected:
    x_server server;

    void SetUp() override { ASSERT_TRUE(start_x_server(&server, "640x480x16")); }
    void TearDown() override { stop_x_server(&server); }
};

// Moments count from when the saver handles SIGTERM at all, which it does
// before any library it is linked with starts: before that only the system's
// loader has run, and the system's default ends it (bench/stop_signal_window
// measures how long that is).
void stop_at_moment(const x_server &server, int moment_ms, const std::vector<std::string> &environment)
{
    outcome_counts counts;
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int attempt = 0; attempt < TRIES; attempt++) {
        {
            const int signal_number = signals[attempt % 3];
            program_run saver;
            ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"}, environment));
            ASSERT_TRUE(wait_for_signal_handler(&saver, SIGTERM, 5000)) << program_output(&saver);
            sleep_ms(moment_ms);
            send_signal(&saver, signal_number);
            const auto sent = std::chrono::steady_clock::now();

            int code = -1000;
            const bool ended = wait_for_exit(&saver, HANG_MS, &code);
            const long end_ms = milliseconds_since(sent);
            EXPECT_TRUE(ended) << "try " << attempt << ", signal " << signal_number << ": still running";
            EXPECT_EQ(code, 0) << "try " << attempt << ", signal " << signal_number << ": "
                               << program_output(&saver);
            EXPECT_EQ(program_output(&saver), "");
            EXPECT_TRUE(saver_lock_is_free(server.runtime_dir));
            EXPECT_TRUE(no_window_left_on(server)) << "try " << attempt << ", signal " << signal_number;
            counts.add(ended ? "exit " + std::to_string(code) : "hang", end_ms);
            end_program(&saver);
        }
    }
    counts.print(moment_ms);
}

TEST_P(StopSignal, EndsTheRunLikeASwitchAwayAtAnyMomentOfTheStart)
{
    stop_at_moment(server, GetParam(), {"WINDIR=" + default_windir()});
}

// A Wayland session named where no compositor answers: the Wayland run takes
// the signals and the lock first, then hands both to the X11 run; a signal
// on either side of that hand-over is kept.
TEST_P(StopSignal, EndsTheRunThroughAWaylandAttemptAtAnyMomentOfTheStart)
{
    stop_at_moment(server, GetParam(), {"WINDIR=" + default_windir(), "WAYLAND_DISPLAY=/nonexistent/wayland-9"});
}

// Another program holds the lock: whether the signal comes before the box
// that says so or while it is up, the run ends at once with the failure's
// code and leaves no box waiting for an answer.
TEST_P(StopSignal, EndsAFailedStartWithItsCodeAtAnyMoment)
{
    const int moment_ms = GetParam();
    program_run holder;
    ASSERT_TRUE(start_program(&holder, &server, "/usr/bin/flock",
                              {server.runtime_dir + "/Sorvane%20-%20v0.1%20Screensaver.lock", "sleep", "60"}));
    ASSERT_TRUE(wait_until([&] { return !saver_lock_is_free(server.runtime_dir); }, 5000));
    for (int attempt = 0; attempt < TRIES; attempt++) {
        program_run saver;
        ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}));
        ASSERT_TRUE(wait_for_signal_handler(&saver, SIGTERM, 5000)) << program_output(&saver);
        sleep_ms(moment_ms);
        send_signal(&saver, SIGTERM);
        int code = -1000;
        EXPECT_TRUE(wait_for_exit(&saver, HANG_MS, &code)) << "try " << attempt << ": still running";
        EXPECT_EQ(code, 255) << "try " << attempt << ": " << program_output(&saver);
        EXPECT_TRUE(no_window_left_on(server)) << "try " << attempt;
        end_program(&saver);
    }
    end_program(&holder);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopSignal,
                         ::testing::Values(0, 1, 2, 4, 7, 10, 15, 20, 30, 45, 70, 100, 200, 400, 1000),
                         moment_name);

}  // namespace
