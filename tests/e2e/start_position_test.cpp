// Starts of the full-screen saver with the pointer left wherever the last
// run or the person put it, on screens larger than the picture: taking the
// display (its window mapped under the pointer, the pointer grabbed and
// warped to the picture's centre) must never count as a move. Each start is
// still running two seconds after its first frame, and then a move of one
// pixel ends it with 0. Started directly, as from a terminal, and by a real
// xautolock, as the README suggests; some with the other core kept busy.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"

namespace {

enum starter { DIRECT, XAUTOLOCK };

struct start_case {
    const char *name;
    const char *geometry;
    int width;
    int height;
    starter started_by;
    bool other_core_busy;
    int random_places;  // places from the table below, after the corners and edges
};

void PrintTo(const start_case &test_case, std::ostream *out)
{
    *out << test_case.name;
}

struct place {
    int x;
    int y;
};

// Corners and the middles of the edges, where the pointer is farthest from
// the picture's centre or outside the picture altogether, then places spread
// over the screen, in fractions of its size (a fixed table, so that a
// failure can be repeated).
std::vector<place> pointer_places(const start_case &test_case)
{
    const int right = test_case.width - 1;
    const int bottom = test_case.height - 1;
    std::vector<place> places = {{0, 0},         {right, 0},      {0, bottom},     {right, bottom},
                                 {right / 2, 0}, {0, bottom / 2}, {right, bottom / 2}, {right / 2, bottom}};
    static const int SPREAD[][2] = {{13, 71}, {87, 22}, {41, 93}, {66, 48}, {5, 37}, {94, 81}, {29, 9}, {58, 64}};
    for (int index = 0; index < test_case.random_places; index++)
        places.push_back({SPREAD[index % 8][0] * right / 100, SPREAD[index % 8][1] * bottom / 100});
    return places;
}

const int START_LIMIT_MS = 15000;  // from the start to the first frame, on a busy machine
const int STILL_RUNNING_MS = 2000;
const int END_LIMIT_MS = 5000;

class StartPosition : public ::testing::TestWithParam<start_case> {
protected:
    x_server server;
    program_run burner;
    program_run watcher;  // xautolock
    program_run saver;    // a saver started directly
    int direct_exit_code = -1000;
    std::string work_dir;

    void SetUp() override
    {
        ASSERT_TRUE(start_x_server(&server, GetParam().geometry));
        char work[] = "/tmp/sorvane-e2e-start-XXXXXX";
        ASSERT_NE(mkdtemp(work), nullptr);
        work_dir = work;
        if (GetParam().other_core_busy) {
            ASSERT_TRUE(start_program(&burner, nullptr, "/bin/sh", {"-c", "while :; do :; done"}));
        }
        if (GetParam().started_by == XAUTOLOCK)
            write_locker();
    }

    void TearDown() override
    {
        end_xautolock_saver();
        end_program(&saver);
        end_program(&watcher);
        end_program(&burner);
        stop_x_server(&server);
        run_command("rm -rf " + shell_quoted(work_dir));
    }

    // xautolock runs its locker through the shell; this one notes the
    // saver's process id and, once it ends, its exit code.
    void write_locker()
    {
        const std::string locker = work_dir + "/locker";
        FILE *script = std::fopen(locker.c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fprintf(script,
                     "#!/bin/sh\n"
                     "cd %s || exit 1\n"
                     "%s /s 2>>errors &\n"
                     "echo $! >pid.new && mv pid.new pid\n"
                     "wait $!\n"
                     "echo $? >exit.new && mv exit.new exit\n",
                     shell_quoted(work_dir).c_str(), shell_quoted(sorvane_path()).c_str());
        std::fclose(script);
        ASSERT_EQ(chmod(locker.c_str(), 0755), 0);
    }

    std::string work_file(const char *name) const { return file_bytes(work_dir + "/" + name); }

    void end_xautolock_saver()
    {
        const std::string pid = work_file("pid");
        if (!pid.empty() && work_file("exit").empty())
            kill(std::stoi(pid), SIGKILL);
    }

    // Starts the saver; false with the reason when it did not start.
    ::testing::AssertionResult start_saver()
    {
        if (GetParam().started_by == DIRECT) {
            if (!start_program(&saver, &server, sorvane_path(), {"/s"}, {"WINDIR=" + default_windir()}))
                return ::testing::AssertionFailure() << "cannot start the saver";
            return ::testing::AssertionSuccess();
        }
        // Once its locker has ended, xautolock may wait for some seconds of
        // the person's activity before it takes a request to lock again: a
        // new one for each start answers the first request.
        end_program(&watcher);
        run_command("rm -f " + shell_quoted(work_dir + "/pid") + " " + shell_quoted(work_dir + "/exit"));
        if (!start_program(&watcher, &server, "/usr/bin/xautolock",
                           {"-time", "60", "-locker", work_dir + "/locker", "-nocloseout", "-nocloseerr"},
                           {"WINDIR=" + default_windir()}))
            return ::testing::AssertionFailure() << "cannot start xautolock";
        // It looks at its messages once a second, and now and then lets a
        // request go by: it is asked again every two seconds.
        sleep_ms(1000);
        for (int waited = 0; waited < START_LIMIT_MS; waited += 2000) {
            if (run_on_display(server, "xautolock -locknow") != 0)
                return ::testing::AssertionFailure() << "xautolock -locknow failed";
            if (wait_until([&] { return !work_file("pid").empty(); }, 2000))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "xautolock did not start the saver";
    }

    bool saver_running()
    {
        if (GetParam().started_by == DIRECT)
            return saver.pid > 0 && !wait_for_exit(&saver, 0, &direct_exit_code);
        return work_file("exit").empty();
    }

    // The exit code once the saver has ended, or -1000 if it runs on.
    int exit_code_within(int timeout_ms)
    {
        int code = -1000;
        if (GetParam().started_by == DIRECT) {
            if (saver.pid <= 0 || wait_for_exit(&saver, timeout_ms, &direct_exit_code))
                code = direct_exit_code;
            return code;
        }
        if (wait_until([&] { return !work_file("exit").empty(); }, timeout_ms))
            code = std::stoi(work_file("exit"));
        return code;
    }

    // The first frame is on the screen: the saver is in its loop, with its
    // start position taken.
    bool rain_shown()
    {
        rgb_image shot;
        if (!take_screenshot(server, &shot))
            return false;
        const int left = (GetParam().width - 640) / 2;
        const int top = (GetParam().height - 480) / 2;
        return count_rain(shot, left, top, 640, 480).lit > 2000;
    }
};

TEST_P(StartPosition, OnlyThePersonsMoveEndsTheRun)
{
    int start = 0;
    for (const place &pointer : pointer_places(GetParam())) {
        SCOPED_TRACE("start " + std::to_string(++start) + ", pointer left at " + std::to_string(pointer.x) + "," +
                     std::to_string(pointer.y));
        ASSERT_EQ(run_on_display(server, "xdotool mousemove " + std::to_string(pointer.x) + " " +
                                             std::to_string(pointer.y)),
                  0);
        ASSERT_TRUE(start_saver());
        ASSERT_TRUE(wait_until([&] { return rain_shown() || !saver_running(); }, START_LIMIT_MS));
        ASSERT_TRUE(saver_running()) << "the saver ended by itself as it started, with "
                                     << exit_code_within(0);
        sleep_ms(STILL_RUNNING_MS);
        ASSERT_TRUE(saver_running()) << "the saver ended by itself, with " << exit_code_within(0);

        ASSERT_EQ(run_on_display(server, "xdotool mousemove_relative 1 0"), 0);
        ASSERT_EQ(exit_code_within(END_LIMIT_MS), 0) << "a move of one pixel did not end the saver";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartPosition,
    ::testing::Values(start_case{"Direct1366x768", "1366x768x16", 1366, 768, DIRECT, false, 4},
                      start_case{"Direct1920x1080OtherCoreBusy", "1920x1080x24", 1920, 1080, DIRECT, true, 2},
                      start_case{"Direct800x600", "800x600x16", 800, 600, DIRECT, false, 0},
                      start_case{"Xautolock640x480", "640x480x16", 640, 480, XAUTOLOCK, false, 2},
                      start_case{"Xautolock1366x768OtherCoreBusy", "1366x768x16", 1366, 768, XAUTOLOCK, true, 0}),
    [](const ::testing::TestParamInfo<start_case> &param_info) { return std::string(param_info.param.name); });

}  // namespace
