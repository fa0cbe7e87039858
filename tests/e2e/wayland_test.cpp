// The saver on a real Wayland compositor: a private headless sway per test,
// with a blue desktop (swaybg) and, where it matters, a magenta swaybar and
// XWayland. The full-screen run covers every output with the rain - the
// fixed frame scaled pixel for pixel at each output's own buffer scale, no
// desktop or panel pixel - started by swayidle as a person would; it ends
// with its code on every input and signal, never on the place where the
// pointer was left, a modifier key alone or the wheel, and on a stop signal
// while the compositor hangs; goes on under a locker that cannot take the
// keyboard from it, ends when another program takes it; follows outputs
// added, resized and removed; covers outputs no multiple of their scale;
// ends with 255 when the compositor goes. It lies over a full-screen window
// and goes on, and a frame that changes in one column shows pixel for
// pixel. A second start finds the lock before it asks the compositor, and
// shows the box through XWayland. A locker's background program gets its
// connection handed over. Without any display that can start, the run says
// why, in printable text. The X11 run, forced, still works through XWayland.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <ostream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "e2e_support.h"
#include "fixed_frames.h"
#include "host_windows.h"
#include "sway_session.h"
#include "x_inspection.h"

namespace {

const int START_MS = 20000;  // from the start to the first frame on every output, on a busy machine
const int STILL_RUNNING_MS = 2000;
const int END_MS = 5000;

// 1920x1080 at scale 1, and 1280x1024 at scale 2 (640x512 of the layout) to its right.
const std::vector<sway_output> TWO_OUTPUTS = {{"HEADLESS-1", 1920, 1080, 1}, {"HEADLESS-2", 1280, 1024, 2}};
const int LAYOUT_WIDTH = 1920 + 640;

// Where an output shows the frame, in its buffer pixels: the largest whole
// scale that fits, centred.
struct output_frame {
    std::string output;
    screen_rect place;
};
const std::vector<output_frame> TWO_OUTPUTS_FRAMES = {{"HEADLESS-1", {320, 60, 1280, 960}},
                                                      {"HEADLESS-2", {0, 32, 1280, 960}}};

bool is_colour(rgb pixel, rgb colour)
{
    return pixel.red == colour.red && pixel.green == colour.green && pixel.blue == colour.blue;
}

const rgb DESKTOP = {0, 0, 255};
const rgb PANEL = {255, 0, 255};

int count_colour(const rgb_image &image, rgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            count += is_colour(pixel_at(image, x, y), colour);
    return count;
}

class WaylandRun : public ::testing::Test {
protected:
    sway_session session;
    program_run saver;
    program_run keyboard;  // a keyboard held for the whole test
    program_run locker;

    void TearDown() override
    {
        end_program(&saver);
        end_program(&locker);
        end_program(&keyboard);
        stop_sway(&session);
    }

    void start_session(const std::vector<sway_output> &outputs, bool xwayland = false, bool panel = false)
    {
        ASSERT_TRUE(start_sway(&session, {outputs, xwayland, panel})) << sway_log(session);
    }

    std::vector<std::string> client_environment(const std::vector<std::string> &more = {})
    {
        std::vector<std::string> environment = sway_client_environment(session);
        environment.push_back("WINDIR=" + default_windir());
        environment.insert(environment.end(), more.begin(), more.end());
        return environment;
    }

    void start_saver(program_run *run, const std::string &path, const std::vector<std::string> &args,
                     const std::vector<std::string> &more_environment = {})
    {
        ASSERT_TRUE(start_program(run, nullptr, path, args, client_environment(more_environment)));
    }

    // Waits until every output named shows the fixed frame at its place and
    // is black elsewhere, while `run` goes on.
    ::testing::AssertionResult frames_shown(const program_run &run, const std::vector<output_frame> &frames)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
        ::testing::AssertionResult shown = ::testing::AssertionFailure() << "no screenshot";
        while (still_running(&run) && std::chrono::steady_clock::now() < deadline) {
            shown = ::testing::AssertionSuccess();
            for (const output_frame &frame : frames) {
                rgb_image image;
                if (!output_screenshot(session, frame.output, &image)) {
                    shown = ::testing::AssertionFailure() << "no screenshot of " << frame.output;
                    break;
                }
                shown = shows_frames(image, reference_frame("screen"), {frame.place}, 16);
                if (!shown) {
                    shown << " on " << frame.output;
                    break;
                }
            }
            if (shown)
                return shown;
            sleep_ms(100);
        }
        if (!still_running(&run))
            return ::testing::AssertionFailure() << "the run ended: " << program_output(&run);
        return shown;
    }

    // Waits until the outputs show rain and nothing else: lit, every pixel
    // a shade of the rain, the desktop and the panel covered.
    ::testing::AssertionResult rain_shown(const program_run &run, const std::vector<std::string> &outputs)
    {
        std::string missing;
        const bool shown = wait_until(
            [&] {
                if (!still_running(&run))
                    return true;
                for (const std::string &output : outputs) {
                    rgb_image image;
                    if (!output_screenshot(session, output, &image))
                        return false;
                    const rain_census census = count_rain(image, 0, 0, image.width, image.height);
                    if (census.lit == 0 || census.off_ramp > 0) {
                        missing = output + ": " + std::to_string(census.lit) + " lit, " +
                                  std::to_string(census.off_ramp) + " not rain";
                        return false;
                    }
                }
                return true;
            },
            START_MS);
        if (!still_running(&run))
            return ::testing::AssertionFailure() << "the run ended: " << program_output(&run);
        if (!shown)
            return ::testing::AssertionFailure() << missing;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult desktop_shown_again(const std::string &output)
    {
        rgb_image image;
        // All of it but the panel and the pointer.
        if (wait_until(
                [&] {
                    return output_screenshot(session, output, &image) &&
                           count_colour(image, DESKTOP) > image.width * image.height * 9 / 10;
                },
                END_MS))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << output << " does not show the desktop again";
    }
};

// Started as the README says, by swayidle after a second of idleness, on a
// desktop with a panel and XWayland (DISPLAY set, as in a person's session).
TEST_F(WaylandRun, StartedBySwayidleCoversEveryOutputWithTheFrameAndEndsOnAKey)
{
    start_session(TWO_OUTPUTS, true, true);
    const std::string exit_file = session.directory + "/saver-exit";
    program_run idle;
    // Idle again a second after the key, swayidle would start the rain once
    // more, over the desktop the test looks for: it starts it only once.
    ASSERT_TRUE(start_program(&idle, nullptr, "/usr/bin/swayidle",
                              {"-w", "timeout", "1",
                               "[ -e " + shell_quoted(exit_file) + " ] || { " + shell_quoted(fixed_rain_path()) +
                                   " /s; echo $? > " + shell_quoted(exit_file) + "; }"},
                              client_environment()));
    EXPECT_TRUE(frames_shown(idle, TWO_OUTPUTS_FRAMES)) << program_output(&idle);
    for (const output_frame &frame : TWO_OUTPUTS_FRAMES) {
        rgb_image image;
        ASSERT_TRUE(output_screenshot(session, frame.output, &image));
        EXPECT_EQ(count_colour(image, PANEL), 0) << frame.output;
        EXPECT_EQ(count_colour(image, DESKTOP), 0) << frame.output;
    }

    ASSERT_TRUE(type_key(session, "x"));
    EXPECT_TRUE(wait_until([&] { return !file_bytes(exit_file).empty(); }, END_MS)) << program_output(&idle);
    EXPECT_EQ(file_bytes(exit_file), "0\n");
    EXPECT_TRUE(desktop_shown_again("HEADLESS-1"));
    EXPECT_TRUE(desktop_shown_again("HEADLESS-2"));
    EXPECT_TRUE(still_running(&idle));
    end_program(&idle);
}

enum ending_kind { KEY, MOTION, BUTTON, SIGNAL };

struct ending_case {
    const char *name;
    ending_kind kind;
    int signal_number = 0;
};

void PrintTo(const ending_case &ending, std::ostream *out)
{
    *out << ending.name;
}

class WaylandEnding : public WaylandRun, public ::testing::WithParamInterface<ending_case> {
};

// Every ending, with the first frame on screen and the pointer on the picture
// since the start.
TEST_P(WaylandEnding, EndsWithZeroOnceTheFirstFrameShows)
{
    start_session(TWO_OUTPUTS);
    ASSERT_TRUE(set_pointer(session, 960, 540));
    start_saver(&saver, sorvane_path(), {"/s"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));

    const ending_case &ending = GetParam();
    switch (ending.kind) {
    case KEY:
        ASSERT_TRUE(type_key(session, "x"));
        break;
    case MOTION:
        ASSERT_TRUE(move_pointer(session, 1, 0));
        break;
    case BUTTON:
        ASSERT_TRUE(click_button(session, "button1"));
        break;
    case SIGNAL:
        send_signal(&saver, ending.signal_number);
        break;
    }
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end";
    EXPECT_EQ(code, 0) << program_output(&saver);
    EXPECT_TRUE(desktop_shown_again("HEADLESS-1"));
}

INSTANTIATE_TEST_SUITE_P(Endings, WaylandEnding,
                         ::testing::Values(ending_case{"Key", KEY}, ending_case{"PointerMotion", MOTION},
                                           ending_case{"Button", BUTTON},
                                           ending_case{"Sigterm", SIGNAL, SIGTERM},
                                           ending_case{"Sigint", SIGNAL, SIGINT},
                                           ending_case{"Sighup", SIGNAL, SIGHUP}),
                         [](const ::testing::TestParamInfo<ending_case> &param_info) { return param_info.param.name; });

// Each modifier and lock key alone, and the wheel both ways, seen to reach
// the run, leave it going, as in the X11 run; a letter then ends it.
TEST_F(WaylandRun, ModifierKeysAloneAndTheWheelDoNotEndIt)
{
    start_session(TWO_OUTPUTS);
    ASSERT_TRUE(set_pointer(session, 960, 540));
    start_saver(&saver, sorvane_path(), {"/s"}, {"WAYLAND_DEBUG=client"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));

    for (const char *key : {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "ISO_Level3_Shift", "Super_L",
                            "Super_R", "Menu", "Caps_Lock", "Caps_Lock", "Num_Lock", "Scroll_Lock"}) {
        const int before = events_received(saver, "wl_keyboard", "key");
        ASSERT_EQ(run_in_session(session, std::string("wtype -s 100 -k ") + key), 0) << key;
        ASSERT_TRUE(wait_until([&] { return events_received(saver, "wl_keyboard", "key") > before; }, END_MS))
            << key << " did not reach the run";
        sleep_ms(200);
        ASSERT_TRUE(still_running(&saver)) << key << " ended the run";
    }
    // The pointer is over the run's surface: the scroll reaches the run.
    for (const char *button : {"button4", "button5"}) {
        const int before = events_received(saver, "wl_pointer", "axis");
        ASSERT_TRUE(click_button(session, button));
        ASSERT_TRUE(wait_until([&] { return events_received(saver, "wl_pointer", "axis") > before; }, END_MS))
            << button << " did not reach the run";
        sleep_ms(200);
        ASSERT_TRUE(still_running(&saver)) << button << " ended the run";
    }

    ASSERT_TRUE(type_key(session, "x"));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a letter";
    EXPECT_EQ(code, 0);
}

struct pointer_place {
    const char *name;
    int x;  // on the layout
    int y;
};

void PrintTo(const pointer_place &place, std::ostream *out)
{
    *out << place.name;
}

class WaylandStartPosition : public WaylandRun, public ::testing::WithParamInterface<pointer_place> {
};

// The surfaces map under a pointer left anywhere: its entering them is the
// start, not a move. Still running two seconds after the first frame; then
// a move of one pixel, on the same output, ends it.
TEST_P(WaylandStartPosition, NeverEndsByItselfAndEndsOnTheNextMove)
{
    start_session(TWO_OUTPUTS);
    const pointer_place &place = GetParam();
    ASSERT_TRUE(set_pointer(session, place.x, place.y));
    start_saver(&saver, sorvane_path(), {"/s"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    sleep_ms(STILL_RUNNING_MS);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);

    const bool at_right_edge = place.x == 1919 || place.x == LAYOUT_WIDTH - 1;
    ASSERT_TRUE(move_pointer(session, at_right_edge ? -1 : 1, 0));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a move";
    EXPECT_EQ(code, 0) << program_output(&saver);
}

// Corners and edges of both outputs, the seam between them, the middles,
// and where the frame's black border lies.
INSTANTIATE_TEST_SUITE_P(Places, WaylandStartPosition,
                         ::testing::Values(pointer_place{"FirstTopLeft", 0, 0},
                                           pointer_place{"FirstBottomLeft", 0, 1079},
                                           pointer_place{"FirstMiddle", 960, 540},
                                           pointer_place{"FirstBlackBorder", 100, 30},
                                           pointer_place{"SeamTop", 1919, 0},
                                           pointer_place{"SecondTopLeft", 1920, 0},
                                           pointer_place{"SecondMiddle", 2240, 256},
                                           pointer_place{"SecondBottomRight", LAYOUT_WIDTH - 1, 511},
                                           pointer_place{"SecondBottomLeft", 1920, 511}),
                         [](const ::testing::TestParamInfo<pointer_place> &param_info) { return param_info.param.name; });

const rgb LOCKER = {0, 255, 0};  // swaylock -c 00ff00

// swaylock started over the rain, as swayidle starts it some time after the
// saver (layer shell and input inhibitor). Measured on sway 1.7: its
// inhibitor takes the keyboard from the run, and sway gives it back to the
// oldest overlay surface that asks for it - the run's - within milliseconds,
// as soon as the locker's surfaces map; the rain stays over the locker. So
// the run goes on through that moment and ends on a key, and the locker then
// holds the screen.
TEST_F(WaylandRun, GoesOnOverASwaylockThatTakesTheKeyboardOnlyForAMoment)
{
    start_session(TWO_OUTPUTS);
    // sway's seat has a keyboard only while a keyboard device exists: one
    // held by wtype for the whole test (it sleeps a minute, typing nothing).
    ASSERT_TRUE(start_program(&keyboard, nullptr, "/usr/bin/wtype", {"-s", "60000"}, client_environment()));
    start_saver(&saver, sorvane_path(), {"/s"}, {"WAYLAND_DEBUG=client"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    ASSERT_TRUE(wait_until([&] { return events_received(saver, "wl_keyboard", "enter") > 0; }, END_MS))
        << "the keyboard never came to the run";
    const int leaves = events_received(saver, "wl_keyboard", "leave");

    ASSERT_TRUE(start_program(&locker, nullptr, "/usr/bin/swaylock", {"-c", "00ff00"},
                              client_environment({"WAYLAND_DEBUG=client"})));
    // It took the input and its surfaces are up on both outputs, and the
    // keyboard left the run.
    ASSERT_TRUE(wait_until([&] { return events_received(locker, "zwlr_layer_surface_v1", "configure") >= 2; },
                           START_MS))
        << "the locker's surfaces were never configured";
    EXPECT_EQ(events_received(locker, "zwlr_input_inhibit_manager_v1", "get_inhibitor"), 1);
    ASSERT_TRUE(wait_until([&] { return events_received(saver, "wl_keyboard", "leave") > leaves; }, END_MS))
        << "the keyboard never left the run";

    sleep_ms(STILL_RUNNING_MS);
    ASSERT_TRUE(still_running(&saver)) << "the run ended with the locker's start";
    EXPECT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    ASSERT_TRUE(type_key(session, "x"));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a key";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(saver_lock_is_free(session.client_runtime_dir));
    for (const std::string output : {"HEADLESS-1", "HEADLESS-2"}) {
        rgb_image image;
        EXPECT_TRUE(wait_until(
            [&] {
                return output_screenshot(session, output, &image) &&
                       count_colour(image, LOCKER) > image.width * image.height * 9 / 10;
            },
            END_MS))
            << output << " does not show the locker";
    }
    EXPECT_TRUE(still_running(&locker));
}

TEST_F(WaylandRun, FollowsOutputsAddedAndResizedDuringTheRun)
{
    start_session(TWO_OUTPUTS);
    start_saver(&saver, fixed_rain_path(), {"/s"});
    ASSERT_TRUE(frames_shown(saver, TWO_OUTPUTS_FRAMES));

    // Added to the right of the others: at 1024x768 a whole scale would
    // leave most of it black, so the frame takes all of it.
    std::string added;
    ASSERT_TRUE(add_output(session, &added));
    ASSERT_TRUE(set_output_mode(session, added, 1024, 768, 1));
    std::vector<output_frame> frames = TWO_OUTPUTS_FRAMES;
    frames.push_back({added, {0, 0, 1024, 768}});
    EXPECT_TRUE(frames_shown(saver, frames)) << "an output added";

    ASSERT_TRUE(set_output_mode(session, added, 2560, 1440, 1));
    frames.back().place = {320, 0, 1920, 1440};
    EXPECT_TRUE(frames_shown(saver, frames)) << "an output resized";
    sleep_ms(STILL_RUNNING_MS);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);

    ASSERT_TRUE(type_key(session, "x"));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&saver);
}

// An output taken away during the run: the others go on showing the frame.
// sway 1.7's headless backend removes no output: "output NAME disable" (and
// "dpms off") answer success, but sway logs "Failed to commit output" and
// the output stays active; this sway has no "unplug". KWin's virtual backend
// was tried too: kscreen-doctor's Wayland backend times out on it here.
// Where no removal happens the test says so and is skipped; the removal
// itself is played to the run event by event in the unit tests of the
// registry.
TEST_F(WaylandRun, FollowsAnOutputRemovedDuringTheRun)
{
    start_session(TWO_OUTPUTS);
    start_saver(&saver, fixed_rain_path(), {"/s"});
    ASSERT_TRUE(frames_shown(saver, TWO_OUTPUTS_FRAMES));
    ASSERT_TRUE(disable_output(session, "HEADLESS-2"));
    if (output_active(session, "HEADLESS-2"))
        GTEST_SKIP() << "this sway cannot remove an output: it answers success, but HEADLESS-2 stays active";
    EXPECT_TRUE(frames_shown(saver, {TWO_OUTPUTS_FRAMES[0]})) << "an output removed";
    sleep_ms(STILL_RUNNING_MS);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);
}

// An output whose mode is no multiple of its scale: the compositor's size
// for it in surface pixels is cut down (100x100 at scale 3: 33x33, so 99x99
// of its pixels); the run covers its last column and row too, with the
// picture or its black surround. (grim takes all of this output; at some
// other sizes it leaves the last row or column out itself.)
TEST_F(WaylandRun, CoversEveryPixelOfAnOutputWhoseSizeIsNoMultipleOfItsScale)
{
    start_session({{"HEADLESS-1", 100, 100, 3}});
    start_saver(&saver, fixed_rain_path(), {"/s"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1"}));
    rgb_image image;
    ASSERT_TRUE(output_screenshot(session, "HEADLESS-1", &image));
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 100);
    // Left uncovered, a pixel shows the desktop or, where the wallpaper does
    // not reach either, the compositor's grey.
    const auto uncovered = [](rgb pixel) {
        return is_colour(pixel, DESKTOP) ||
               (pixel.red == pixel.green && pixel.green == pixel.blue && pixel.red != 0);
    };
    int uncovered_edge = 0;
    for (int at = 0; at < 100; at++)
        uncovered_edge += uncovered(pixel_at(image, 99, at)) + uncovered(pixel_at(image, at, 99));
    EXPECT_EQ(uncovered_edge, 0) << "the last column and row";
    EXPECT_EQ(count_colour(image, DESKTOP), 0);
}

enum stalled_peer { SWAY_STOPPED, LOCKER_PEER_SILENT };

struct stalled_case {
    const char *name;
    stalled_peer peer;
    int signal_number;
    int code;  // as the exit code says it
};

void PrintTo(const stalled_case &stalled, std::ostream *out)
{
    *out << stalled.name;
}

// Whether the process has a socket open (its connection to the compositor).
bool has_socket(pid_t pid)
{
    std::string found;
    run_command("ls -l /proc/" + std::to_string(pid) + "/fd 2>/dev/null | grep -c 'socket:'", &found);
    return !found.empty() && found != "0";
}

class WaylandStalled : public WaylandRun, public ::testing::WithParamInterface<stalled_case> {
};

// A compositor that takes the connection but never answers (sway stopped;
// a locker's end of the connection never read): the saver waits for it,
// and a stop signal still ends it at once. The full-screen run ends with 0
// as at any moment of its start; the locker's background program dies of
// the signal, as the X11 display hack does (its host says 128 + 15).
TEST_P(WaylandStalled, EndsOnAStopSignalWhileTheCompositorDoesNotAnswer)
{
    const stalled_case &stalled = GetParam();
    pid_t waiting = -1;  // the saver itself
    if (stalled.peer == SWAY_STOPPED) {
        start_session(TWO_OUTPUTS);
        ASSERT_TRUE(pause_sway(session));
        start_saver(&saver, sorvane_path(), {"/s"}, {"DISPLAY"});
        waiting = saver.pid;
    } else {
        ASSERT_TRUE(start_program(&saver, nullptr, SORVANE_WAYLAND_SOCKET_HOST, {"--never-answers", sorvane_path()},
                                  {"WINDIR=" + default_windir(), "WAYLAND_DISPLAY"}));
        ASSERT_TRUE(wait_until(
            [&] {
                std::string child;
                run_command("pgrep -P " + std::to_string(saver.pid), &child);
                waiting = std::atoi(child.c_str());
                return waiting > 0;
            },
            END_MS));
    }
    // Connected, and waiting: still there a second on, with its socket.
    sleep_ms(1000);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);
    ASSERT_TRUE(has_socket(waiting)) << "not connected";
    ASSERT_EQ(kill(waiting, stalled.signal_number), 0);
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "a stop signal does not end it";
    EXPECT_EQ(code, stalled.code) << program_output(&saver);
    resume_sway(session);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, WaylandStalled,
    ::testing::Values(stalled_case{"SwayStoppedSigterm", SWAY_STOPPED, SIGTERM, 0},
                      stalled_case{"SwayStoppedSigint", SWAY_STOPPED, SIGINT, 0},
                      stalled_case{"SwayStoppedSighup", SWAY_STOPPED, SIGHUP, 0},
                      stalled_case{"LockerPeerSilentSigterm", LOCKER_PEER_SILENT, SIGTERM, 128 + SIGTERM}),
    [](const ::testing::TestParamInfo<stalled_case> &param_info) { return param_info.param.name; });

// The lock comes before the compositor: a second start beside a running
// saver says so even while the compositor does not answer.
TEST_F(WaylandRun, ASecondStartFindsTheLockWithoutAskingTheCompositor)
{
    start_session(TWO_OUTPUTS);
    start_saver(&saver, sorvane_path(), {"/s"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1"}));
    ASSERT_TRUE(pause_sway(session));

    program_run second;
    start_saver(&second, sorvane_path(), {"/s"}, {"DISPLAY"});
    int code = -1000;
    const bool ended = wait_for_exit(&second, END_MS, &code);
    resume_sway(session);
    ASSERT_TRUE(ended) << "waits for the compositor";
    EXPECT_EQ(code, 255);
    EXPECT_NE(program_output(&second).find("Unable to Initialize: another saver holds the single-instance lock"),
              std::string::npos)
        << program_output(&second);
    end_program(&second);
    EXPECT_TRUE(still_running(&saver)) << program_output(&saver);
}

// The second start finds the lock taken and says so in the X11 box through
// XWayland, owned by the window given; closing the box ends it, and the
// first run goes on.
TEST_F(WaylandRun, ASecondStartShowsTheBoxThroughXWaylandAndLeavesTheFirstRunning)
{
    start_session(TWO_OUTPUTS, true);
    start_saver(&saver, sorvane_path(), {"/s"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));

    // The host's window, given after the letter, owns the box.
    const x_server xwayland = xwayland_server(session);
    x_client client;
    ASSERT_TRUE(connect_x_client(&client, xwayland));
    const unsigned long host = create_host_window(&client, 10, 10, 200, 150);
    ASSERT_NE(host, 0u);

    program_run second;
    start_saver(&second, sorvane_path(), {"/s", std::to_string(host)});
    const unsigned long box = wait_for_window_of(xwayland, second.pid, 10000);
    ASSERT_NE(box, 0u) << program_output(&second);
    EXPECT_EQ(transient_for(xwayland, box), host);
    EXPECT_TRUE(still_running(&saver));
    run_on_display(xwayland, "xdotool key --window " + std::to_string(box) + " Return 2>/dev/null");
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&second, END_MS, &code));
    EXPECT_EQ(code, 255) << program_output(&second);
    end_program(&second);

    EXPECT_TRUE(still_running(&saver)) << program_output(&saver);
    EXPECT_FALSE(saver_lock_is_free(session.client_runtime_dir));
    EXPECT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    disconnect_x_client(&client);
}

// Forced to the X11 run (as on a compositor without a layer shell), the saver
// runs through XWayland: rain on every output, ended by a key typed
// through the Wayland seat (held, as an X client needs).
TEST_F(WaylandRun, TheX11RunForcedShowsRainThroughXWaylandAndEndsOnAKey)
{
    start_session(TWO_OUTPUTS, true);
    start_saver(&saver, sorvane_path(), {"/s"}, {"SORVANE_DISPLAY=x11"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    ASSERT_TRUE(type_key(session, "x", 500));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a key";
    EXPECT_EQ(code, 0) << program_output(&saver);
}

// No display that can start, with no server at all: 1, and each reason in
// a message a terminal shows as it is written (the environment's values
// made printable). Where a Wayland session is named, why Wayland failed
// comes beside why X11 did. A connection handed over in WAYLAND_SOCKET that
// cannot be one (not a number, a standard stream, no open socket) is the
// locker's background program without a compositor.
struct unstartable_case {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::vector<std::string> said;  // in this order
};

void PrintTo(const unstartable_case &unstartable, std::ostream *out)
{
    *out << unstartable.name;
}

class NoDisplayStarts : public ::testing::TestWithParam<unstartable_case> {
};

TEST_P(NoDisplayStarts, EndsWithOneAndSaysWhyInPrintableText)
{
    const unstartable_case &unstartable = GetParam();
    program_run run;
    std::vector<std::string> environment = unstartable.environment;
    environment.push_back("WINDIR=" + default_windir());
    ASSERT_TRUE(start_program(&run, nullptr, sorvane_path(), unstartable.args, environment));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, END_MS, &code)) << "no end";
    const std::string output = program_output(&run);
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find_first_not_of(" \n"), std::string::npos) << "no message";
    std::size_t from = 0;
    for (const std::string &part : unstartable.said) {
        const std::size_t at = output.find(part, from);
        EXPECT_NE(at, std::string::npos) << "\"" << part << "\" missing in order from: " << output;
        from = at == std::string::npos ? from : at + part.size();
    }
    EXPECT_EQ(output.find("(Success)"), std::string::npos) << output;
    for (const char byte : output)
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "a byte " << int(byte) << " in: " << output;
    end_program(&run);
}

const std::string ESCAPED = "\x1b[2J\x1b]0;owned\x07";    // clears the screen, sets the title
const std::string ESCAPED_SAID = "\\x1B[2J\\x1B]0;owned\\x07";

INSTANTIATE_TEST_SUITE_P(
    Rows, NoDisplayStarts,
    ::testing::Values(
        unstartable_case{"WaylandForcedWithoutWaylandDisplay",
                         {"/s"},
                         {"SORVANE_DISPLAY=wayland", "WAYLAND_DISPLAY"},
                         {"SORVANE_DISPLAY=wayland, but the Wayland run cannot start"}},
        unstartable_case{"WaylandForcedWithNoCompositorThere",
                         {"/s"},
                         {"SORVANE_DISPLAY=wayland", "WAYLAND_DISPLAY=/nonexistent/wayland-9"},
                         {"no Wayland compositor answers at \"/nonexistent/wayland-9\" (WAYLAND_DISPLAY)"}},
        unstartable_case{"X11ForcedWithoutDisplay",
                         {"/s"},
                         {"SORVANE_DISPLAY=x11", "WAYLAND_DISPLAY=wayland-9"},
                         {"no X display (DISPLAY is not set)"}},
        unstartable_case{"WaylandDisplayNamesNoSocket",
                         {"/s"},
                         {"WAYLAND_DISPLAY=/nonexistent/wayland-9", "DISPLAY"},
                         {"the Wayland run cannot start: no Wayland compositor answers at "
                          "\"/nonexistent/wayland-9\"",
                          "no X display (DISPLAY is not set)"}},
        unstartable_case{"WaylandDisplayNamesARegularFile",
                         {"/s"},
                         {"WAYLAND_DISPLAY=/etc/passwd", "DISPLAY"},
                         {"the Wayland run cannot start: \"/etc/passwd\" (WAYLAND_DISPLAY) is not a Wayland",
                          "no X display (DISPLAY is not set)"}},
        unstartable_case{"WaylandDisplayWithEscapes",
                         {"/s"},
                         {"WAYLAND_DISPLAY=/nonexistent/" + ESCAPED, "DISPLAY"},
                         {"\"/nonexistent/" + ESCAPED_SAID + "\"", "no X display"}},
        unstartable_case{"SorvaneDisplayWithEscapes",
                         {"/s"},
                         {"SORVANE_DISPLAY=" + ESCAPED},
                         {"SORVANE_DISPLAY must be x11 or wayland, not \"" + ESCAPED_SAID + "\""}},
        unstartable_case{"XDisplayWithEscapes",
                         {"/s"},
                         {"SORVANE_DISPLAY=x11", "DISPLAY=:9" + ESCAPED},
                         {"cannot open the X display \":9" + ESCAPED_SAID + "\""}},
        unstartable_case{"WaylandSocketNotANumber",
                         {},
                         {"WAYLAND_SOCKET=abc"},
                         {"WAYLAND_SOCKET must be the number of the file descriptor of a Wayland connection, not "
                          "\"abc\""}},
        unstartable_case{"WaylandSocketStandardError",
                         {},
                         {"WAYLAND_SOCKET=2"},
                         {"WAYLAND_SOCKET names file descriptor 2, a standard stream"}},
        unstartable_case{"WaylandSocketNotOpen",
                         {"-root"},
                         {"WAYLAND_SOCKET=99"},
                          {"WAYLAND_SOCKET names file descriptor 99, which is not open"}},
        // The display hack, with neither a compositor nor an X server to draw on.
        unstartable_case{"HackWithNoCompositorThere",
                         {"-root"},
                         {"WAYLAND_DISPLAY=/nonexistent/wayland-9", "WAYLAND_SOCKET", "DISPLAY", "XSCREENSAVER_WINDOW"},
                         {}}),
    [](const ::testing::TestParamInfo<unstartable_case> &param_info) { return param_info.param.name; });

// A compositor that closes each connection as soon as it takes it, as one
// that dies during the start: the full-screen run says the compositor went
// and ends with 255; it is no reason to try X11.
TEST(WaylandCompositorGone, DuringTheFirstRoundTripsEndsWith255AndSaysSo)
{
    char directory[] = "/tmp/sorvane-e2e-gone-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string socket_path = std::string(directory) + "/wayland-gone";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 4), 0);
    std::atomic<int> accepted{0};
    std::thread closer([&] {
        struct pollfd watched = {listening, POLLIN, 0};
        // Until the saver has come, or the test has waited long enough.
        while (accepted.load() == 0 && poll(&watched, 1, END_MS) > 0) {
            const int connection = accept(listening, nullptr, nullptr);
            if (connection >= 0) {
                close(connection);
                accepted.store(1);
            }
        }
    });
    program_run run;
    const bool started = start_program(&run, nullptr, sorvane_path(), {"/s"},
                                       {"WINDIR=" + default_windir(), "WAYLAND_DISPLAY=" + socket_path, "DISPLAY"});
    int code = -1000;
    const bool ended = started && wait_for_exit(&run, END_MS, &code);
    closer.join();
    close(listening);
    run_command("rm -rf " + shell_quoted(directory));
    ASSERT_TRUE(started);
    ASSERT_EQ(accepted.load(), 1) << "the saver never connected";
    ASSERT_TRUE(ended) << "no end";
    EXPECT_EQ(code, 255) << program_output(&run);
    EXPECT_NE(program_output(&run).find("the Wayland compositor went while it was asked what it offers"),
              std::string::npos)
        << program_output(&run);
    end_program(&run);
}

// sway standing in for a locker: no wallpaper, whose surface would lie over
// the background programs' own, and no arrow, which they do not hide.
sway_options locker_session(void)
{
    sway_options options;
    options.outputs = TWO_OUTPUTS;
    options.desktop = false;
    options.arrow_hidden = true;
    return options;
}

// A locker's background programs, one per output (--command-each): each gets
// its connection handed over and the output's name, and shows the rain on a
// background surface of that output alone; no lock between them, no input
// taken; each ends with the host's connection or at SIGTERM.
TEST_F(WaylandRun, TheLockerHackShowsOnTheOutputItIsGivenAndEndsWithItsHost)
{
    ASSERT_TRUE(start_sway(&session, locker_session())) << sway_log(session);
    program_run hosts[2];
    for (int index = 0; index < 2; index++)
        ASSERT_TRUE(start_program(&hosts[index], nullptr, SORVANE_WAYLAND_SOCKET_HOST, {fixed_rain_path(), "-root"},
                                  client_environment({"SWAYLOCK_PLUGIN_OUTPUT_NAME=" + TWO_OUTPUTS[index].name})));
    for (int index = 0; index < 2; index++)
        ASSERT_TRUE(frames_shown(hosts[index], {TWO_OUTPUTS_FRAMES[index]})) << program_output(&hosts[index]);

    ASSERT_TRUE(set_pointer(session, 960, 540));
    ASSERT_TRUE(move_pointer(session, 1, 1));
    ASSERT_TRUE(type_key(session, "x"));
    sleep_ms(STILL_RUNNING_MS);
    EXPECT_TRUE(still_running(&hosts[0]) && still_running(&hosts[1])) << "ended on input";

    send_signal(&hosts[0], SIGUSR1);  // the host shuts the connection down
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&hosts[0], END_MS, &code)) << "goes on without its host";
    EXPECT_LT(code, 128) << "ended by a signal";
    EXPECT_TRUE(still_running(&hosts[1]));

    // SIGTERM reaches the hack itself, the host's only child, which dies of
    // it as the X11 display hack does (the host passes that on as 128 + 15).
    ASSERT_EQ(run_command("pkill -TERM -P " + std::to_string(hosts[1].pid)), 0);
    ASSERT_TRUE(wait_for_exit(&hosts[1], END_MS, &code)) << "no end at SIGTERM";
    EXPECT_EQ(code, 128 + SIGTERM) << program_output(&hosts[1]);
    for (program_run &host : hosts)
        end_program(&host);
}

// An output named that the compositor does not have: the background
// program says so, and goes on until its host ends it (the output may come;
// the locker owns the screen and ends its background programs itself).
TEST_F(WaylandRun, TheLockerHackSaysSoWhenTheOutputNamedIsNotThere)
{
    ASSERT_TRUE(start_sway(&session, locker_session())) << sway_log(session);
    program_run host;
    ASSERT_TRUE(start_program(&host, nullptr, SORVANE_WAYLAND_SOCKET_HOST, {fixed_rain_path(), "-root"},
                              client_environment({"SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-9"})));
    const std::string said = "no output named \"HEADLESS-9\" (SWAYLOCK_PLUGIN_OUTPUT_NAME); it has \"HEADLESS-1\", "
                             "\"HEADLESS-2\"";
    EXPECT_TRUE(wait_until([&] { return program_output(&host).find(said) != std::string::npos; }, START_MS))
        << program_output(&host);
    sleep_ms(STILL_RUNNING_MS);
    EXPECT_TRUE(still_running(&host)) << program_output(&host);
    send_signal(&host, SIGUSR1);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&host, END_MS, &code));
    EXPECT_EQ(code, 0) << program_output(&host);
    end_program(&host);
}

TEST_F(WaylandRun, TheLockerHackCoversEveryOutputWhenNoneIsNamed)
{
    ASSERT_TRUE(start_sway(&session, locker_session())) << sway_log(session);
    program_run host;
    ASSERT_TRUE(start_program(&host, nullptr, SORVANE_WAYLAND_SOCKET_HOST, {fixed_rain_path(), "-root"},
                              client_environment({"SWAYLOCK_PLUGIN_OUTPUT_NAME"})));
    ASSERT_TRUE(frames_shown(host, TWO_OUTPUTS_FRAMES)) << program_output(&host);
    send_signal(&host, SIGUSR1);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&host, END_MS, &code));
    end_program(&host);
}

// The tests' own sway leaves nothing behind, even killed: no process of its
// group (XWayland, the panel, the desktop), no file.
class SwaySessionEnd : public ::testing::TestWithParam<bool> {
protected:
    sway_session session;

    void TearDown() override
    {
        stop_sway(&session);
    }
};

TEST_P(SwaySessionEnd, LeavesNoProcessOrFileBehind)
{
    ASSERT_TRUE(start_sway(&session, {TWO_OUTPUTS, true, true})) << sway_log(session);
    const pid_t group = session.group;
    const std::string directory = session.directory;
    const std::string x_socket = "/tmp/.X11-unix/X" + session.x_display.substr(1);
    struct stat status;
    ASSERT_EQ(stat(x_socket.c_str(), &status), 0) << x_socket;
    if (GetParam())
        kill_sway(&session);
    stop_sway(&session);
    EXPECT_FALSE(session_processes_left(group));
    EXPECT_NE(stat(directory.c_str(), &status), 0) << directory;
    EXPECT_NE(stat(x_socket.c_str(), &status), 0) << x_socket;
}

INSTANTIATE_TEST_SUITE_P(Ends, SwaySessionEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param_info) {
                             return param_info.param ? "SwayKilledFirst" : "Stopped";
                         });

// Two screenshots of an output 300 ms apart differ: the rain goes on.
::testing::AssertionResult rain_moves(const sway_session &session, const std::string &output)
{
    rgb_image first;
    rgb_image second;
    if (!output_screenshot(session, output, &first))
        return ::testing::AssertionFailure() << "no screenshot of " << output;
    sleep_ms(300);
    if (!output_screenshot(session, output, &second))
        return ::testing::AssertionFailure() << "no second screenshot of " << output;
    if (first.pixels == second.pixels)
        return ::testing::AssertionFailure() << output << " shows the same picture 300 ms later";
    return ::testing::AssertionSuccess();
}

// A full-screen window hides the panels' layer on its output; the rain lies
// above it, and moves, on every output.
TEST_F(WaylandRun, CoversAFullScreenWindowAndGoesOnOnEveryOutput)
{
    start_session(TWO_OUTPUTS, true, true);
    ASSERT_TRUE(set_pointer(session, 960, 540));
    program_run window;
    std::string id;
    ASSERT_TRUE(open_host(xwayland_server(session), 400, 300, &window, &id));
    // Full screen once sway has mapped and focused it: the panel is gone.
    const bool covered = wait_until(
        [&] {
            rgb_image image;
            return swaymsg(session, "fullscreen enable") && output_screenshot(session, "HEADLESS-1", &image) &&
                   count_colour(image, PANEL) == 0;
        },
        START_MS);
    ASSERT_TRUE(covered) << "no full-screen window over the panel";

    start_saver(&saver, sorvane_path(), {"/s"});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    EXPECT_TRUE(rain_moves(session, "HEADLESS-1"));
    EXPECT_TRUE(rain_moves(session, "HEADLESS-2"));

    ASSERT_TRUE(type_key(session, "x"));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a key";
    EXPECT_EQ(code, 0) << program_output(&saver);
    end_program(&window);
}

// After its first frames the frame changes in one column alone (the copy of
// the saver holds it back until the file is there): the compositor must be
// told where, on outputs whose picture lies lower than their top (60 and 32
// rows), and show the new frame pixel for pixel.
TEST_F(WaylandRun, AFrameThatChangesInOneColumnIsShownPixelForPixel)
{
    start_session(TWO_OUTPUTS);
    const std::string late_column = session.client_runtime_dir + "/late-column";
    start_saver(&saver, fixed_rain_path(), {"/s"}, {"SORVANE_FIXED_LATE_COLUMN_FILE=" + late_column});
    ASSERT_TRUE(rain_shown(saver, {"HEADLESS-1", "HEADLESS-2"}));
    for (const output_frame &frame : TWO_OUTPUTS_FRAMES) {
        rgb_image image;
        ASSERT_TRUE(output_screenshot(session, frame.output, &image));
        ASSERT_FALSE(shows_frames(image, reference_frame("screen"), {frame.place}, 16))
            << frame.output << " shows the column before it came";
    }

    ASSERT_EQ(run_command("touch " + shell_quoted(late_column)), 0);
    EXPECT_TRUE(frames_shown(saver, TWO_OUTPUTS_FRAMES));
    ASSERT_TRUE(type_key(session, "x"));
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, END_MS, &code)) << "no end on a key";
    EXPECT_EQ(code, 0) << program_output(&saver);
}

// The locker's background program for one output leaves the others as they
// were: nothing of it on them.
TEST_F(WaylandRun, TheLockerHackShowsNothingOnTheOutputsNotNamed)
{
    ASSERT_TRUE(start_sway(&session, locker_session())) << sway_log(session);
    rgb_image before;
    ASSERT_TRUE(output_screenshot(session, "HEADLESS-2", &before));
    program_run host;
    ASSERT_TRUE(start_program(&host, nullptr, SORVANE_WAYLAND_SOCKET_HOST, {fixed_rain_path(), "-root"},
                              client_environment({"SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-1"})));
    ASSERT_TRUE(frames_shown(host, {TWO_OUTPUTS_FRAMES[0]})) << program_output(&host);
    // Its surface on another output would have come with the first one's;
    // a few frames more.
    sleep_ms(500);
    rgb_image after;
    ASSERT_TRUE(output_screenshot(session, "HEADLESS-2", &after));
    EXPECT_TRUE(after.pixels == before.pixels) << "HEADLESS-2 changed";
    send_signal(&host, SIGUSR1);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&host, END_MS, &code));
    end_program(&host);
}

}  // namespace
