// The X server goes away while the full-screen saver is sending it frames.
// Without MIT-SHM every frame goes through the socket as large image
// requests, and with the saver's writes held back (slow_writes.c) the server
// most likely goes just before one of them: that write fails with EPIPE,
// which must reach the lost-connection handler rather than end the process
// with SIGPIPE. Each kill comes at a random moment of the frames.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <sys/wait.h>

#include "e2e_support.h"

namespace {

const int KILLS = 8;
const int HANG_MS = 10000;
// One frame is 640 x 480 pixels of 2 bytes; a few of them sent mean that the
// rain runs.
const long RUNNING_BYTES = 3L * 640 * 480 * 2;

// Bytes the process has written so far, to the X server above all.
long bytes_written(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = 0;
    while (io >> name >> value) {
        if (name == "wchar:")
            return value;
    }
    return -1;
}

TEST(XServerLossMidFrame, EveryKillEndsTheRunWith255AndTheMessage)
{
    std::mt19937 random(std::random_device{}());
    std::map<int, int> codes;  // how often each exit code came, for the log
    for (int attempt = 0; attempt < KILLS; attempt++) {
        x_server server;
        ASSERT_TRUE(start_x_server(&server, "640x480x16", {"-extension", "MIT-SHM"}));
        program_run saver;
        ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"},
                                  {"WINDIR=" + default_windir(), std::string("LD_PRELOAD=") + SLOW_WRITES}));
        ASSERT_TRUE(wait_until([&] { return bytes_written(saver.pid) > RUNNING_BYTES; }, 30000))
            << "try " << attempt << ": the rain did not start: " << program_output(&saver);
        sleep_ms(static_cast<int>(random() % 100));
        kill_x_server(&server);

        int code = -1000;
        EXPECT_TRUE(wait_for_exit(&saver, HANG_MS, &code))
            << "try " << attempt << ": still running " << HANG_MS << " ms after the server went";
        codes[code]++;
        EXPECT_EQ(code, 255) << "try " << attempt << " (128 + n is death by signal n)";
        EXPECT_EQ(program_output(&saver), "sorvane: lost the connection to the X display\n") << "try " << attempt;
        end_program(&saver);
        stop_x_server(&server);
    }
    for (const auto &[code, count] : codes)
        std::printf("%d x exit %d\n", count, code);
}

}  // namespace
