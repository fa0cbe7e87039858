// The native full-screen run on KDE's compositor, headless (its virtual
// backend, one 1920x1080 output) with a blue desktop (swaybg, on its layer
// shell): the saver covers the output with its rain - the fixed frame scaled
// by two and centred, black around, no desktop pixel - goes on by itself, and
// ends with 0 on a key typed through the compositor's own seat (the tests'
// fake-input client), on SIGTERM, and when the compositor's screen locker
// takes the keyboard. Screenshots come from the compositor's D-Bus interface
// (tools/kwin-screenshot.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "compositor_session.h"
#include "e2e_support.h"
#include "fixed_frames.h"

namespace {

const char *const INSTALLED_KWIN = "/usr/bin/kwin_wayland";
const char *const OUTPUT = "Virtual-0";  // the virtual backend's one output
const int OUTPUT_WIDTH = 1920;
const int OUTPUT_HEIGHT = 1080;
const char *const SOCKET = "wayland-kwin";
const int KEY_X = 45;  // a Linux input code, as a keyboard sends it

const int START_MS = 20000;  // from the start to the first frame, on a busy machine
const int STILL_RUNNING_MS = 2000;
const int END_MS = 5000;

const rgb DESKTOP = {0, 0, 255};

struct kwin_session {
    compositor_session compositor;
    std::string socket;  // the whole path of its Wayland socket
    program_run desktop;  // swaybg, a client of its own like the saver
};

// NAME=value entries for a client of the session: the socket, no X display.
std::vector<std::string> kwin_client_environment(const kwin_session &session)
{
    return {"WAYLAND_DISPLAY=" + session.socket, "DISPLAY", "WINDIR=" + default_windir()};
}

bool kwin_screenshot(const kwin_session &session, rgb_image *image)
{
    char path[] = "/tmp/sorvane-e2e-kwin-shot-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        return false;
    close(file);
    // The picture is written by the test's own shell, not by the compositor's user.
    const bool taken = run_as_compositor_user(session.compositor, "python3 " SORVANE_SOURCE_DIR
                                                                  "/tools/kwin-screenshot.py " +
                                                                      std::string(OUTPUT) + " > " + path +
                                                                      " 2>/dev/null") == 0 &&
                       parse_ppm(file_bytes(path), image);
    unlink(path);
    return taken;
}

// Pressed and released through the compositor's seat, as a keyboard would.
// The client runs as the compositor's user: KWin names a client by its
// executable (/proc/PID/exe), which it can read only for its own user's
// processes, and offers its fake input to no client it cannot name.
bool type_key(const kwin_session &session, int code)
{
    return run_as_compositor_user(session.compositor, "WAYLAND_DISPLAY=" + shell_quoted(session.socket) +
                                                          " " SORVANE_KWIN_KEY " " + std::to_string(code)) == 0;
}

bool desktop_shown(const kwin_session &session, int timeout_ms)
{
    return wait_until(
        [&] {
            rgb_image image;
            return kwin_screenshot(session, &image) && image.width == OUTPUT_WIDTH &&
                   image.height == OUTPUT_HEIGHT && all_of_colour(image, DESKTOP);
        },
        timeout_ms);
}

// KWin from a copy of its binary in the session's directory: the installed
// one carries a file capability (cap_sys_resource) that an unprivileged user
// cannot take on in a container, and a plain copy has none. The fake input
// and the screenshots are for clients the compositor trusts by their desktop
// file; its variables for tests open them to the test's own. Its global
// shortcuts and activities belong to a Plasma session and are left out, and
// so is its lock screen unless asked for.
bool start_kwin(kwin_session *session, bool lock_screen, std::string *failure)
{
    compositor_session *compositor = &session->compositor;
    if (!make_compositor_session(compositor, "kwin") ||
        run_command("cp " + std::string(INSTALLED_KWIN) + " " + shell_quoted(compositor->directory)) != 0) {
        *failure = "no session directory";
        return false;
    }
    const std::string command = compositor->directory + "/kwin_wayland --virtual --width " +
                                std::to_string(OUTPUT_WIDTH) + " --height " + std::to_string(OUTPUT_HEIGHT) +
                                (lock_screen ? "" : " --no-lockscreen") +
                                " --no-global-shortcuts --no-kactivities --socket " + SOCKET;
    if (!launch_compositor(compositor, command,
                           {"KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1"})) {
        *failure = "no session bus";
        return false;
    }
    session->socket = compositor->runtime_dir + "/" + SOCKET;
    if (!wait_until([&] { return access(session->socket.c_str(), F_OK) == 0; }, START_MS)) {
        *failure = "KWin makes no Wayland socket";
        return false;
    }
    if (!start_program(&session->desktop, nullptr, "/usr/bin/swaybg", {"-c", "#0000ff"},
                       kwin_client_environment(*session)) ||
        !desktop_shown(*session, START_MS)) {
        *failure = "KWin shows no blue desktop: " + program_output(&session->desktop);
        return false;
    }
    return true;
}

void stop_kwin(kwin_session *session)
{
    end_program(&session->desktop);
    stop_compositor(&session->compositor);
}

class KwinRun : public ::testing::Test {
protected:
    kwin_session session;
    program_run saver;
    bool lock_screen = false;  // KWin started with its screen locker

    void SetUp() override
    {
        if (access(INSTALLED_KWIN, X_OK) != 0)
            GTEST_SKIP() << "KDE's compositor is not installed here (" << INSTALLED_KWIN
                         << ", Debian's kwin-wayland)";
        std::string failure;
        ASSERT_TRUE(start_kwin(&session, lock_screen, &failure)) << failure << "\n"
                                                    << file_bytes(session.compositor.log_path);
    }

    void TearDown() override
    {
        end_program(&saver);
        const pid_t group = session.compositor.group;
        const std::string directory = session.compositor.directory;
        stop_kwin(&session);
        EXPECT_FALSE(group > 0 && session_processes_left(group)) << "a process of KWin's session is left";
        EXPECT_FALSE(!directory.empty() && access(directory.c_str(), F_OK) == 0) << directory << " is left";
    }

    // Waits until the screenshot passes `check`, while the saver goes on.
    template <typename Check>
    ::testing::AssertionResult shown(Check check)
    {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "no screenshot";
        wait_until(
            [&] {
                rgb_image image;
                if (!still_running(&saver) || !kwin_screenshot(session, &image))
                    return !still_running(&saver);
                result = check(image);
                return static_cast<bool>(result);
            },
            START_MS);
        if (!still_running(&saver))
            return ::testing::AssertionFailure() << "the run ended: " << program_output(&saver);
        return result;
    }

    void expect_a_run_that_goes_on(void)
    {
        sleep_ms(STILL_RUNNING_MS);
        ASSERT_TRUE(still_running(&saver)) << program_output(&saver);
    }
};

// The frame at the largest whole scale that fits 1920x1080, two: 1280x960,
// centred, black around, and nothing of the desktop.
TEST_F(KwinRun, TheFixedFrameCoversTheOutputScaledAndCentredAndAKeyEndsTheRun)
{
    ASSERT_TRUE(start_program(&saver, nullptr, fixed_rain_path(), {"/s"}, kwin_client_environment(session)));
    EXPECT_TRUE(shown([](const rgb_image &image) {
        return shows_frames(image, reference_frame("screen"), {{320, 60, 1280, 960}}, 16);
    }));
    expect_a_run_that_goes_on();

    ASSERT_TRUE(type_key(session, KEY_X));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a key typed through the compositor's seat";
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_TRUE(desktop_shown(session, END_MS)) << "the desktop is not shown again";
}

enum ending_kind { KEY, SIGNAL };

struct ending_case {
    const char *name;
    ending_kind kind;
};

void PrintTo(const ending_case &ending, std::ostream *out)
{
    *out << ending.name;
}

class KwinEnding : public KwinRun, public ::testing::WithParamInterface<ending_case> {
};

// The saver itself, its rain falling: every pixel of the output a shade of
// the rain, none of the desktop's blue, two seconds on; then it ends with 0
// and gives the desktop back.
TEST_P(KwinEnding, TheRainCoversTheOutputUntilTheEndingThenTheRunEndsWithZero)
{
    ASSERT_TRUE(start_program(&saver, nullptr, sorvane_path(), {"/s"}, kwin_client_environment(session)));
    EXPECT_TRUE(shown([](const rgb_image &image) {
        const rain_census census = count_rain(image, 0, 0, image.width, image.height);
        if (image.width != OUTPUT_WIDTH || census.lit == 0 || census.off_ramp > 0)
            return ::testing::AssertionFailure() << image.width << " wide, " << census.lit << " lit, "
                                                 << census.off_ramp << " not rain";
        return ::testing::AssertionSuccess();
    }));
    expect_a_run_that_goes_on();

    if (GetParam().kind == KEY)
        ASSERT_TRUE(type_key(session, KEY_X));
    else
        send_signal(&saver, SIGTERM);
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end";
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_TRUE(desktop_shown(session, END_MS)) << "the desktop is not shown again";
}

INSTANTIATE_TEST_SUITE_P(Endings, KwinEnding,
                         ::testing::Values(ending_case{"Key", KEY}, ending_case{"Sigterm", SIGNAL}),
                         [](const ::testing::TestParamInfo<ending_case> &param_info) { return param_info.param.name; });

class KwinLockedRun : public KwinRun {
protected:
    KwinLockedRun() { lock_screen = true; }

    bool screen_locked()
    {
        std::string answer;
        return run_as_compositor_user(session.compositor,
                                      "dbus-send --session --print-reply --dest=org.freedesktop.ScreenSaver "
                                      "/ScreenSaver org.freedesktop.ScreenSaver.GetActive",
                                      &answer) == 0 &&
               answer.find("boolean true") != std::string::npos;
    }
};

// KWin's own screen locker, asked over D-Bus as the desktop's idle timer
// would, takes the keyboard from the rain for good: the run ends with 0 as
// when another window takes the foreground, rather than going on hidden
// under the locker. (Its greeter, kscreenlocker_greet, finds no Qt platform
// for Wayland here and KWin shows its own fallback instead: the lock and its
// keyboard are the same.)
TEST_F(KwinLockedRun, EndsWithZeroWhenTheScreenLockerTakesTheKeyboard)
{
    std::vector<std::string> environment = kwin_client_environment(session);
    environment.push_back("WAYLAND_DEBUG=client");
    ASSERT_TRUE(start_program(&saver, nullptr, sorvane_path(), {"/s"}, environment));
    ASSERT_TRUE(wait_until([&] { return events_received(saver, "wl_keyboard", "enter") > 0; }, START_MS))
        << "the keyboard never came to the run";
    expect_a_run_that_goes_on();
    ASSERT_EQ(events_received(saver, "wl_keyboard", "leave"), 0);

    ASSERT_EQ(run_as_compositor_user(session.compositor,
                                     "dbus-send --session --print-reply --dest=org.freedesktop.ScreenSaver "
                                     "/ScreenSaver org.freedesktop.ScreenSaver.Lock >/dev/null"),
              0);
    ASSERT_TRUE(wait_until([&] { return screen_locked(); }, END_MS)) << "KWin did not lock the screen";
    ASSERT_TRUE(wait_until([&] { return events_received(saver, "wl_keyboard", "leave") > 0; }, END_MS))
        << "the keyboard never left the run";
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end when the locker took the keyboard";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(screen_locked());
}

}  // namespace
