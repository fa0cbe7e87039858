// The full-screen saver with no place for its single-instance lock: it shows
// the box a second saver shows, says why on standard error, and leaves
// nothing behind once the box is answered.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"
#include "x_inspection.h"

namespace {

enum answer_kind { RETURN_KEY, CLOSE_BOX, STOP_SIGNAL };

struct answer {
    const char *name;
    answer_kind kind;
};

void PrintTo(const answer &way, std::ostream *out)
{
    *out << way.name;
}

// A runtime directory everyone can write in, and a home whose cache
// directory is open to others: neither is a place the lock can be kept.
class NoPlaceForTheLock : public ::testing::TestWithParam<answer> {
protected:
    x_server server;
    program_run saver;
    std::string test_dir;
    std::string runtime_dir;
    std::string home_dir;
    std::string cache_dir;

    void SetUp() override
    {
        char path[] = "/tmp/sorvane-e2e-lock-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        test_dir = path;
        runtime_dir = test_dir + "/runtime";
        home_dir = test_dir + "/home";
        cache_dir = home_dir + "/.cache";
        for (const std::string &directory : {runtime_dir, home_dir, cache_dir}) {
            const mode_t mode = directory == home_dir ? 0700 : 0777;
            ASSERT_EQ(mkdir(directory.c_str(), mode), 0) << directory;
            ASSERT_EQ(chmod(directory.c_str(), mode), 0) << directory;
        }
        ASSERT_TRUE(start_x_server(&server, "640x480x16"));
    }
    void TearDown() override
    {
        end_program(&saver);
        stop_x_server(&server);
        if (!test_dir.empty())
            std::system(("rm -rf " + shell_quoted(test_dir)).c_str());
    }
};

TEST_P(NoPlaceForTheLock, ShowsUnableToInitializeAndEndsWithMinusOneLeavingNothing)
{
    ASSERT_TRUE(start_program(&saver, &server, sorvane_path(), {"/s"},
                              {"WINDIR=" + default_windir(), "XDG_RUNTIME_DIR=" + runtime_dir, "HOME=" + home_dir,
                               "XDG_CACHE_HOME"}));

    unsigned long box = 0;
    wait_until(
        [&] {
            box = wait_for_window_of(server, saver.pid, 0);
            return box != 0 || !still_running(&saver);
        },
        10000);
    ASSERT_NE(box, 0u) << "no box: " << program_output(&saver);
    sleep_ms(300);
    EXPECT_EQ(window_property(server, box, "WM_NAME"), "\"Sorvane - v0.1 Screensaver\"");
    EXPECT_EQ(transient_for(server, box), 0u) << "a full-screen run has no host window to own the box";
    std::string why;
    EXPECT_TRUE(message_shows_once_in(server, box, "Unable to Initialize", &why)) << why;

    // The reason, beside the box's text, for whoever reads the saver's log.
    EXPECT_EQ(program_output(&saver),
              "sorvane: Unable to Initialize: no private place for the single-instance lock: \"" + runtime_dir +
                  "\" (XDG_RUNTIME_DIR) is not a private directory of this user; \"" + cache_dir +
                  "\" is open to other users\n");

    // It waits for an answer.
    sleep_ms(500);
    ASSERT_TRUE(still_running(&saver));
    switch (GetParam().kind) {
    case RETURN_KEY:
        ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
        break;
    case CLOSE_BOX: {
        x_client client;
        ASSERT_TRUE(connect_x_client(&client, server));
        const bool sent = send_close_request(&client, box);
        disconnect_x_client(&client);
        ASSERT_TRUE(sent);
        break;
    }
    case STOP_SIGNAL:
        send_signal(&saver, SIGTERM);
        break;
    }
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, 5000, &code)) << "the box outlived its answer";
    EXPECT_EQ(code, 255);  // -1

    // No window, no lock file, no directory made anywhere it looked.
    EXPECT_EQ(output_on_display(server, "xwininfo -root -children | grep -c '^ *0x'"), "0");
    std::string made;
    run_command("cd " + shell_quoted(test_dir) + " && find . -mindepth 1 | sort", &made);
    EXPECT_EQ(made, "./home\n./home/.cache\n./runtime");
}

INSTANTIATE_TEST_SUITE_P(Answers, NoPlaceForTheLock,
                         ::testing::Values(answer{"Return", RETURN_KEY}, answer{"CloseBox", CLOSE_BOX},
                                           answer{"Sigterm", STOP_SIGNAL}),
                         [](const ::testing::TestParamInfo<answer> &case_info) {
                             return std::string(case_info.param.name);
                         });

}  // namespace
