// The real screen-saver hosts of Linux desktops running the installed kind of
// command line: xscreensaver 6 (`programs:` in ~/.xscreensaver) and
// xsecurelock (XSECURELOCK_SAVER), on one monitor and on two. Each test has
// its own Xvfb and HOME; the hosts run as an ordinary user (xscreensaver
// runs no hack as root), nobody, when the test runs as root.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"
#include "host_windows.h"

namespace {

const int START_MS = 20000;  // the host's start, its fade-free blanking and the first frames, on a busy machine
const int END_MS = 1000;     // every saver has ended this long after the host let go

const uid_t HOST_USER = 65534;  // nobody

struct monitor {
    int left;
    int width;
    int height;
};

// The picture's place in a monitor of 1920 by 1080: twice its size, centred.
const int PLACE_LEFT = 320, PLACE_TOP = 60, PLACE_WIDTH = 1280, PLACE_HEIGHT = 960, SCALE = 2;

std::string read_text(const std::string &path)
{
    return file_bytes(path);
}

// The saver processes running on the server: the executable given, with that DISPLAY.
std::vector<pid_t> saver_processes(const x_server &server, const std::string &saver)
{
    std::vector<pid_t> pids;
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return pids;
    while (dirent *entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        char exe[4096];
        const ssize_t length = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (length <= 0 || std::string(exe, static_cast<std::size_t>(length)) != saver)
            continue;
        // The hosts may add the screen's number (":2.0").
        const std::string environment = read_text(base + "/environ");
        if (environment.find(std::string("DISPLAY=") + server.display + '\0') != std::string::npos ||
            environment.find(std::string("DISPLAY=") + server.display + '.') != std::string::npos)
            pids.push_back(pid);
    }
    closedir(proc);
    return pids;
}

// Ended: gone, or a zombie. A zombie that is ours (its parent ended and we
// are the subreaper) is reaped, and its exit code kept.
bool ended(pid_t pid, int *exit_code)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return true;
    const std::size_t state = stat.rfind(')');
    return state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0;
}

class SaverHost : public ::testing::Test {
protected:
    x_server server;
    program_run desktop;
    program_run host;
    std::string home;
    std::string desktop_id;
    std::string saver;   // the copy of the saver the host's user runs
    std::string windir;  // and of its font

    static void SetUpTestSuite()
    {
        // Savers whose host ends before them come to the test, with their exit codes.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void TearDown() override
    {
        end_program(&host);
        for (pid_t pid : saver_processes(server, saver))
            kill(pid, SIGKILL);
        end_program(&desktop);
        stop_x_server(&server);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!home.empty())
            run_command("rm -rf " + shell_quoted(home));
    }

    // A server of `width` by 1080 split into monitors of 1920 by 1080 side
    // by side, as RandR monitors (the hosts read those), under a blue
    // desktop window that no pixel of it may show through.
    void start_desktop(int monitor_count)
    {
        ASSERT_TRUE(start_x_server(&server, std::to_string(1920 * monitor_count) + "x1080x24"));
        if (monitor_count > 1) {
            ASSERT_TRUE(split_into_monitors(server, monitor_count, 1920, 1080));
        }
        ASSERT_TRUE(open_host(server, 1920 * monitor_count, 1080, &desktop, &desktop_id));
        char path[] = "/tmp/sorvane-e2e-home-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        home = path;
        // The host's user may not reach the build tree (a clone under
        // /root): it runs copies in its own HOME.
        saver = home + "/sorvane";
        windir = home + "/windir";
        ASSERT_EQ(run_command("cp " + shell_quoted(sorvane_path()) + " " + shell_quoted(saver) + " && mkdir " +
                              shell_quoted(windir) + " && cp -L " + shell_quoted(default_windir() + "/mrs2.ttf") +
                              " " + shell_quoted(windir)),
                  0);
        if (geteuid() == 0) {
            ASSERT_EQ(run_command("chown -R " + std::to_string(HOST_USER) + ":" + std::to_string(HOST_USER) + " " +
                                  shell_quoted(home)),
                      0);
        }
    }

    // Runs a host program as the host's user, with its own HOME.
    void start_host(const std::vector<std::string> &command, const std::vector<std::string> &environment = {})
    {
        std::vector<std::string> args;
        std::string path = command[0];
        if (geteuid() == 0) {
            args = {"--reuid=" + std::to_string(HOST_USER), "--regid=" + std::to_string(HOST_USER), "--clear-groups"};
            args.insert(args.end(), command.begin(), command.end());
            path = "/usr/bin/setpriv";
        } else {
            args.assign(command.begin() + 1, command.end());
        }
        std::vector<std::string> full = {"HOME=" + home, "WINDIR=" + windir, "XSCREENSAVER_WINDOW"};
        full.insert(full.end(), environment.begin(), environment.end());
        ASSERT_TRUE(start_program_in(&host, &server, home, path, args, full));
    }

    std::string host_command(const std::string &command)
    {
        const std::string prefix = geteuid() == 0 ? "setpriv --reuid=" + std::to_string(HOST_USER) + " --regid=" +
                                                        std::to_string(HOST_USER) + " --clear-groups "
                                                  : "";
        return "HOME=" + shell_quoted(home) + " " + prefix + command;
    }

    // Whether each monitor shows the rain at twice its size, centred, every
    // rain pixel a 2 by 2 square, and every other pixel black.
    ::testing::AssertionResult rain_on_every_monitor(int monitor_count)
    {
        rgb_image image;
        if (!take_screenshot(server, &image))
            return ::testing::AssertionFailure() << "no screenshot";
        for (int index = 0; index < monitor_count; index++) {
            const int left = 1920 * index + PLACE_LEFT;
            const rain_census rain = count_rain(image, left, PLACE_TOP, PLACE_WIDTH, PLACE_HEIGHT);
            if (rain.lit < 5000 || rain.off_ramp != 0)
                return ::testing::AssertionFailure() << "monitor " << index << ": " << rain.lit << " lit pixels, "
                                                     << rain.off_ramp << " not of the rain";
        }
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++) {
                const int monitor_x = x % 1920;
                const bool inside = monitor_x >= PLACE_LEFT && monitor_x < PLACE_LEFT + PLACE_WIDTH &&
                                    y >= PLACE_TOP && y < PLACE_TOP + PLACE_HEIGHT;
                const rgb colour = pixel_at(image, x, y);
                const rgb square = inside ? pixel_at(image, x - (monitor_x - PLACE_LEFT) % SCALE,
                                                     y - (y - PLACE_TOP) % SCALE)
                                          : rgb{0, 0, 0};
                if (colour.red != square.red || colour.green != square.green || colour.blue != square.blue)
                    return ::testing::AssertionFailure()
                           << "at " << x << "," << y << ": " << colour.red << "," << colour.green << ","
                           << colour.blue << (inside ? " is not its square's colour" : " is not black");
            }
        return ::testing::AssertionSuccess();
    }

    void expect_rain_on_every_monitor(int monitor_count)
    {
        ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no saver ran";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (static_cast<int>(saver_processes(server, saver).size()) == monitor_count &&
                (shown = rain_on_every_monitor(monitor_count)))
                break;
            sleep_ms(200);
        }
        EXPECT_TRUE(shown) << program_output(&host);
        EXPECT_EQ(static_cast<int>(saver_processes(server, saver).size()), monitor_count);
    }

    // Every saver ends within END_MS of `let_go`; those whose ends reach the
    // test died of the host's SIGTERM, as hosts expect of their hacks, or
    // ended with 0 when their window went first.
    void expect_every_saver_to_end(const std::vector<pid_t> &savers)
    {
        std::vector<int> codes(savers.size(), -1);
        std::vector<bool> done(savers.size(), false);
        wait_until(
            [&] {
                bool all = true;
                for (std::size_t index = 0; index < savers.size(); index++) {
                    if (!done[index])
                        done[index] = ended(savers[index], &codes[index]);
                    all = all && done[index];
                }
                return all;
            },
            END_MS);
        for (std::size_t index = 0; index < savers.size(); index++) {
            EXPECT_TRUE(done[index]) << "saver " << savers[index] << " still runs";
            EXPECT_TRUE(codes[index] == -1 || codes[index] == 0 || codes[index] == 128 + SIGTERM)
                << "saver " << savers[index] << " ended with " << codes[index];
        }
    }
};

class Xscreensaver : public SaverHost, public ::testing::WithParamInterface<int> {};

TEST_P(Xscreensaver, ShowsTheRainOnEveryMonitorAndEndsItsSaversWhenDeactivated)
{
    const int monitor_count = GetParam();
    start_desktop(monitor_count);
    {
        std::ofstream settings(home + "/.xscreensaver");
        settings << "mode:\tone\nselected:\t0\nlock:\tFalse\nsplash:\tFalse\nfade:\tFalse\nunfade:\tFalse\n"
                    "dpmsEnabled:\tFalse\ntimeout:\t0:30:00\n"
                 << "programs:\t\"Sorvane\"  " << saver << " -root \\n\n";
    }
    if (geteuid() == 0) {
        ASSERT_EQ(chown((home + "/.xscreensaver").c_str(), HOST_USER, HOST_USER), 0);
    }
    start_host({"xscreensaver", "-no-splash", "-verbose"});
    ASSERT_TRUE(wait_until(
        [&] { return run_on_display(server, host_command("xscreensaver-command -time >/dev/null 2>&1")) == 0; },
        START_MS))
        << program_output(&host);

    ASSERT_EQ(run_on_display(server, host_command("xscreensaver-command -activate >/dev/null")), 0);
    expect_rain_on_every_monitor(monitor_count);
    const std::vector<pid_t> savers = saver_processes(server, saver);

    ASSERT_EQ(run_on_display(server, host_command("xscreensaver-command -deactivate >/dev/null")), 0);
    expect_every_saver_to_end(savers);
    const std::string log = program_output(&host);
    EXPECT_EQ(log.find("abnormally"), std::string::npos) << log;
    EXPECT_EQ(log.find("crashed"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Monitors, Xscreensaver, ::testing::Values(1, 2));

TEST_F(SaverHost, XsecurelockShowsTheRainOnEveryMonitorAndItsEndEndsEverySaver)
{
    start_desktop(2);
    start_host({"xsecurelock"}, {"XSECURELOCK_SAVER=" + saver});
    expect_rain_on_every_monitor(2);
    const std::vector<pid_t> savers = saver_processes(server, saver);
    send_signal(&host, SIGTERM);
    expect_every_saver_to_end(savers);
}

}  // namespace
