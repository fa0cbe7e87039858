// The full-screen run on GNOME's compositor (headless, its own XWayland),
// which has no layer shell: the saver falls back to the X11 run through
// XWayland. The key is typed through the compositor's own seat
// (tools/mutter-key.py), so what the compositor does with the keyboard focus
// is part of the test; a key sent into XWayland with XTEST would skip it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "compositor_session.h"
#include "e2e_support.h"

namespace {

const int START_MS = 20000;
const int END_MS = 10000;

struct gnome_session {
    compositor_session compositor;
    std::string xauthority;
};

bool start_gnome(gnome_session *session, x_server *xwayland)
{
    compositor_session *compositor = &session->compositor;
    if (!make_compositor_session(compositor, "gnome") ||
        !launch_compositor(compositor, "mutter --headless --wayland --virtual-monitor 1920x1080"))
        return false;
    // XWayland is up once the compositor names its display and its key file.
    const std::regex display_line("Using public X11 display (:[0-9]+)");
    const bool up = wait_until(
        [&] {
            std::smatch found;
            const std::string log = file_bytes(compositor->log_path);
            if (!std::regex_search(log, found, display_line))
                return false;
            std::string auth;
            run_command("ls " + compositor->runtime_dir + "/.mutter-Xwaylandauth.* 2>/dev/null", &auth);
            if (auth.empty())
                return false;
            session->xauthority = auth.substr(0, auth.find('\n'));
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
    stop_compositor(&session->compositor);
    if (!xwayland->runtime_dir.empty())
        run_command("rm -rf " + shell_quoted(xwayland->runtime_dir));
    unsetenv("XAUTHORITY");
}

bool type_key_through_seat(const gnome_session &session, const std::string &keysym)
{
    return run_as_compositor_user(session.compositor,
                                  "python3 " SORVANE_SOURCE_DIR "/tools/mutter-key.py " + keysym + " 1") == 0;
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
        ASSERT_TRUE(start_gnome(&session, &xwayland)) << file_bytes(session.compositor.log_path);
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
