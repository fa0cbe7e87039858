// The Windows saver full screen under Wine when its single-instance lock
// cannot be made: the lock's name is held, by another program of the
// session, as something the saver cannot open. It shows the box a second
// saver shows and ends with -1 once the box is answered, leaving nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e_support.h"
#include "wine_session.h"

namespace {

const int HOLD_MS = 30000;  // Wine's first start in a fresh prefix copy is slow
const int END_MS = 10000;   // Wine answers slowly on a busy machine
const char *const SAVER_TITLE = "Sorvane - v0.1 Screensaver";

struct held_name {
    const char *name;
    const char *kind;  // name_holder's word for what holds the name
    int error;         // what CreateMutexA fails with then
};

void PrintTo(const held_name &held, std::ostream *out)
{
    *out << held.name;
}

class WineLockCannotBeMade : public ::testing::TestWithParam<held_name> {
protected:
    wine_session session;
    program_run holder;
    program_run saver;

    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    void TearDown() override
    {
        end_program(&saver);
        end_program(&holder);
        stop_wine_session(&session);
    }
};

TEST_P(WineLockCannotBeMade, ShowsUnableToInitializeAndEndsWithMinusOne)
{
    ASSERT_TRUE(start_windows_program(&holder, session, name_holder_exe_path(), {GetParam().kind, SAVER_TITLE}));
    ASSERT_TRUE(wait_within([&] { return program_output(&holder).find("holding") == 0 || !still_running(&holder); },
                            HOLD_MS));
    ASSERT_TRUE(still_running(&holder)) << program_output(&holder);

    ASSERT_TRUE(start_windows_program(&saver, session, saver_scr_path(), {"/s"}));
    win32_window box;
    ASSERT_TRUE(wait_for_top_level(session, "#32770", SAVER_TITLE, 20000, &box)) << program_output(&saver);
    EXPECT_EQ(box.owner, 0u) << "a full-screen run has no host window to own the box";
    win32_window ok;
    std::string why;
    ASSERT_TRUE(message_box_parts(session, box, "Unable to Initialize", &ok, &why)) << why;
    EXPECT_TRUE(still_running(&saver));

    ASSERT_EQ(run_on_display(session.server, "xdotool mousemove " + std::to_string(ok.centre_x()) + " " +
                                                 std::to_string(ok.centre_y()) + " click 1"),
              0);
    int code = -1000;
    ASSERT_TRUE(wait_for_windows_exit(&saver, END_MS, &code)) << "the box outlived its answer";
    EXPECT_EQ(code, 255);  // -1
    // The reason, for whoever reads the saver's standard error.
    EXPECT_NE(program_output(&saver).find("sorvane: Unable to Initialize: the single-instance lock cannot be made "
                                          "(error " +
                                          std::to_string(GetParam().error) + ")"),
              std::string::npos)
        << program_output(&saver);

    // No window of the saver's is left, and the name is still the holder's.
    for (const win32_window &window : list_windows(session))
        EXPECT_NE(window.text, SAVER_TITLE) << "a window of the saver's is left";
    EXPECT_TRUE(still_running(&holder));
}

INSTANTIATE_TEST_SUITE_P(
    Holders, WineLockCannotBeMade,
    ::testing::Values(held_name{"AnEventOfThatName", "event", 6},  // ERROR_INVALID_HANDLE
                      held_name{"AMutexClosedToEveryone", "closed-mutex", 5}),  // ERROR_ACCESS_DENIED
    [](const ::testing::TestParamInfo<held_name> &case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

class WineBoxOverAnotherProgram : public ::testing::Test {
protected:
    wine_session session;
    program_run holder;
    program_run other;
    program_run saver;

    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    void TearDown() override
    {
        end_program(&saver);
        end_program(&other);
        end_program(&holder);
        stop_wine_session(&session);
    }
};

// The box of a saver that cannot start shows without taking the activation
// from the program in front (another saver, here a window of another
// program); a click on it is a person's choice and activates it.
TEST_F(WineBoxOverAnotherProgram, AClickOnTheBoxMakesItTheForegroundWindow)
{
    ASSERT_TRUE(start_windows_program(&holder, session, name_holder_exe_path(), {"event", SAVER_TITLE}));
    ASSERT_TRUE(wait_within([&] { return program_output(&holder).find("holding") == 0 || !still_running(&holder); },
                            HOLD_MS));
    ASSERT_TRUE(still_running(&holder)) << program_output(&holder);
    ASSERT_TRUE(start_windows_program(&other, session, host_window_exe_path(), {"640", "480", "0", "0"}));
    ASSERT_TRUE(wait_within([&] { return foreground_text(session) == "Preview host"; }, HOLD_MS))
        << "the other program is not in front: \"" << foreground_text(session) << "\"";

    ASSERT_TRUE(start_windows_program(&saver, session, saver_scr_path(), {"/s"}));
    win32_window box;
    ASSERT_TRUE(wait_for_top_level(session, "#32770", SAVER_TITLE, 20000, &box)) << program_output(&saver);
    win32_window ok;
    std::string why;
    ASSERT_TRUE(message_box_parts(session, box, "Unable to Initialize", &ok, &why)) << why;
    // The other program in front again, as when the box came up behind a
    // saver (under Wine a box mapped without a window manager may be given
    // the X focus, whatever it asks): a click on it, away from the box.
    ASSERT_TRUE(wait_within(
        [&] {
            run_on_display(session.server, "xdotool mousemove 5 5 click 1");
            return foreground_text(session) == "Preview host";
        },
        END_MS))
        << "the other program cannot be put in front: \"" << foreground_text(session) << "\"";

    // A click on the box's face, left of its button: it answers nothing.
    ASSERT_EQ(run_on_display(session.server, "xdotool mousemove " + std::to_string((box.x + ok.x) / 2) + " " +
                                                 std::to_string(ok.centre_y()) + " click 1"),
              0);
    EXPECT_TRUE(wait_within([&] { return foreground_text(session) == SAVER_TITLE; }, END_MS))
        << "the clicked box is not in front: \"" << foreground_text(session) << "\"";
    EXPECT_TRUE(still_running(&saver));
}

}  // namespace
