// The full-screen run on GNOME's compositor (headless, its own XWayland),
// which has no layer shell: the saver falls back to the X11 run through
// XWayland. The key is typed through the compositor's own seat
// (tools/mutter-key.py), so what the compositor does with the keyboard focus
// is part of the test; a key sent into XWayland with XTEST would skip it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "e2e_support.h"

namespace {

const int START_MS = 20000;
const int END_MS = 10000;
const char *const COMPOSITOR_USER = "65534";  // nobody: the compositor's session is not ours

struct gnome_session {
    pid_t group = -1;
    std::string directory;
    std::string runtime_dir;  // the compositor's, 0700, its user's
    std::string log_path;
    std::string bus_address;
    std::string xauthority;
};

std::string as_compositor_user(void)
{
    return std::string("setpriv --reuid=") + COMPOSITOR_USER + " --regid=" + COMPOSITOR_USER + " --clear-groups ";
}

bool start_gnome(gnome_session *session, x_server *xwayland)
{
    char directory[] = "/tmp/sorvane-e2e-gnome-XXXXXX";
    if (mkdtemp(directory) == nullptr)
        return false;
    session->directory = directory;
    session->runtime_dir = session->directory + "/run";
    session->log_path = session->directory + "/mutter.log";
    const std::string owner = std::string(COMPOSITOR_USER) + ":" + COMPOSITOR_USER;
    if (run_command("chmod 755 " + session->directory + " && mkdir -m 700 " + session->runtime_dir + " && chown " +
                    owner + " " + session->runtime_dir) != 0)
        return false;
    const std::string command =
        as_compositor_user() + "env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR=" + session->runtime_dir +
        " HOME=" + session->runtime_dir +
        " dbus-run-session -- sh -c 'echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus\"; "
        "exec mutter --headless --wayland --virtual-monitor 1920x1080'";
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setsid();
        const int log = open(session->log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    session->group = pid;
    // XWayland is up once the compositor names its display and its key file.
    const std::regex display_line("Using public X11 display (:[0-9]+)");
    const bool up = wait_until(
        [&] {
            std::smatch found;
            const std::string log = file_bytes(session->log_path);
            if (!std::regex_search(log, found, display_line))
                return false;
            std::string auth;
            run_command("ls " + session->runtime_dir + "/.mutter-Xwaylandauth.* 2>/dev/null", &auth);
            session->bus_address = file_bytes(session->runtime_dir + "/bus");
            if (auth.empty() || session->bus_address.empty())
                return false;
            session->xauthority = auth.substr(0, auth.find('\n'));
            session->bus_address = session->bus_address.substr(0, session->bus_address.find('\n'));
            xwayland->display = found[1];
            return run_command("DISPLAY=" + xwayland->display + " XAUTHORITY=" + session->xauthority +
                               " xdpyinfo >/dev/null 2>&1") == 0;
        },
        START_MS);
    if (!up)
        return false;
    setenv("XAUTHORITY", session->xauthority.c_str(), 1);  // for the tests' own X tools
    char client_runtime[] = "/tmp/sorvane-e2e-gnome-client-XXXXXX";
    if (mkdtemp(client_runtime) == nullptr)
        return false;
    xwayland->runtime_dir = client_runtime;
    return true;
}

void stop_gnome(gnome_session *session, x_server *xwayland)
{
    if (session->group > 0) {
        kill(-session->group, SIGTERM);
        if (!wait_until([&] { return waitpid(session->group, nullptr, WNOHANG) == session->group; }, 5000)) {
            kill(-session->group, SIGKILL);
            waitpid(session->group, nullptr, 0);
        }
        // The session bus and XWayland are in the group too.
        kill(-session->group, SIGKILL);
        session->group = -1;
    }
    if (!session->directory.empty())
        run_command("rm -rf " + shell_quoted(session->directory));
    if (!xwayland->runtime_dir.empty())
        run_command("rm -rf " + shell_quoted(xwayland->runtime_dir));
    unsetenv("XAUTHORITY");
}

bool type_key_through_seat(const gnome_session &session, const std::string &keysym)
{
    return run_command(as_compositor_user() + "env DBUS_SESSION_BUS_ADDRESS=" + shell_quoted(session.bus_address) +
                       " python3 " + SORVANE_SOURCE_DIR "/tools/mutter-key.py " + keysym + " 1") == 0;
}

// The saver's full-screen window: the one the size of the screen that is not
// the compositor's own.
std::string full_screen_window(const x_server &xwayland)
{
    const std::string tree = output_on_display(xwayland, "xwininfo -root -children");
    const std::regex line("(0x[0-9a-f]+) \\(has no name\\): \\(\\)  1920x1080\\+0\\+0");
    std::smatch found;
    return std::regex_search(tree, found, line) ? found[1].str() : std::string();
}

class GnomeRun : public ::testing::Test {
protected:
    gnome_session session;
    x_server xwayland;
    program_run saver;

    void SetUp() override
    {
        ASSERT_TRUE(start_gnome(&session, &xwayland)) << file_bytes(session.log_path);
    }

    void TearDown() override
    {
        end_program(&saver);
        stop_gnome(&session, &xwayland);
    }
};

TEST_F(GnomeRun, TheX11RunThroughXWaylandShowsRainAndEndsOnAKeyTypedThroughTheSeat)
{
    ASSERT_TRUE(start_program(&saver, &xwayland, sorvane_path(), {"/s"},
                              {"SORVANE_DISPLAY=x11", "WAYLAND_DISPLAY", "XAUTHORITY=" + session.xauthority}));
    std::string window;
    rain_census census;
    const bool rain = wait_until(
        [&] {
            window = full_screen_window(xwayland);
            rgb_image image;
            if (window.empty() || !take_screenshot(xwayland, &image, window))
                return false;
            census = count_rain(image, 0, 0, 640, 480);
            return census.lit > 5000 && census.brightest > 50;
        },
        START_MS);
    ASSERT_TRUE(rain) << "window " << window << ", lit " << census.lit << "\n" << program_output(&saver);
    EXPECT_EQ(census.off_ramp, 0);

    ASSERT_TRUE(type_key_through_seat(session, "0x61"));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a key typed through the compositor's seat";
    EXPECT_EQ(code, 0) << program_output(&saver);
}

}  // namespace
