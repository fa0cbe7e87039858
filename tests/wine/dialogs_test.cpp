// The Windows saver's settings dialog (/c) and password notice (/a) under
// Wine: what Windows lists of them, what the screen shows, and each way a
// person closes them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "wine_session.h"

namespace {

// Opens the settings dialog or the password notice in a fresh Wine session and checks it in two
// ways: from the window list, for classes, ids, owner and places, and from a screenshot, for what
// was really painted. `show` comes first in each test, as it fills `window` and `parts`, which the
// lookups, clicks and close requests rely on. The parameterised tests then close the window in one
// way per row and expect exit code 0.
const int START_MS = 30000;  // Wine's first start in a fresh prefix copy is slow
const int END_MS = 10000;  // Wine answers slowly on a busy machine
const char *const SETTINGS_CAPTION = "Sorvane - v0.1 Screensaver Setup";
const char *const NOTICE_CAPTION = "Sorvane - v0.1 Screensaver";
const char *const NOTICE_TEXT = "This Screensaver doesn't implement the Password Stuff !!!!";
// The doubled backslashes put a backslash and an n into the string, not a line break. The window
// list has to give line breaks in that same escaped form for `part_saying` to find this text.
const char *const SETTINGS_TEXT = "The Problem is :\\nChoice .\\nThis conveniently\\nsolves the Problem\\n,doesn't it ?";

// The rows of a rectangle of the screenshot that hold ink (pixels unlike the
// face colour of the dialog's margin just left of it), grouped into bands of
// touching rows.
// Rows where the dialog's margin left of the rectangle is not the face
// colour lie outside the dialog (the settings text's box runs past its
// bottom).
int ink_bands(const rgb_image &shot, const win32_window &box)
{
    const rgb face = pixel_at(shot, box.x - 2, box.y);
    // The match is exact, so even a slightly different shade, such as a smoothed glyph edge,
    // counts as ink.
    auto is_face = [&](rgb colour) {
        return colour.red == face.red && colour.green == face.green && colour.blue == face.blue;
    };
    int bands = 0;
    bool in_band = false;
    for (int y = box.y; y < box.y + box.height && is_face(pixel_at(shot, box.x - 2, y)); y++) {
        bool ink = false;
        // One ink pixel settles the row, so the scan stops there.
        for (int x = box.x; x < box.x + box.width && !ink; x++) {
            ink = !is_face(pixel_at(shot, x, y));
        }
        // A band is counted only on its first row. Rows of ink, ink, blank, ink give 2.
        if (ink && !in_band)
            bands++;
        in_band = ink;
    }
    return bands;
}

// The text of a button: only the pixels well inside its edges.
win32_window inner(const win32_window &box)
{
    win32_window part = box;
    // Moving by 4 and shrinking by 8 takes 4 pixels off every side: 75 by 23 at (100, 50) becomes
    // 67 by 15 at (104, 54). `ink_bands` samples its face colour 2 pixels left of the box, which
    // is then still within the button, at x = 102.
    part.x += 4;
    part.y += 4;
    part.width -= 8;
    part.height -= 8;
    return part;
}

class WineDialog : public ::testing::Test {
protected:
    wine_session session;
    program_run run;
    program_run host;
    win32_window window;
    // The window's children as listed once by `show`. Later clicks and measurements use these
    // stored places, so they hold only while the window does not move.
    std::vector<win32_window> parts;

    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    void TearDown() override
    {
        end_program(&run);
        end_program(&host);
        stop_wine_session(&session);
    }

    // Starts the saver with these arguments and waits for its window with that caption.
    ::testing::AssertionResult show(const std::vector<std::string> &args, const std::string &caption)
    {
        if (!start_windows_program(&run, session, saver_scr_path(), args))
            return ::testing::AssertionFailure() << "cannot start the saver";
        if (!wait_for_top_level(session, "#32770", caption, START_MS, &window))
            return ::testing::AssertionFailure() << "no window \"" << caption << "\": " << program_output(&run);
        // Taken after the window is found, because its handle selects the children.
        parts = children_of(list_windows(session), window.handle);
        sleep_ms(300);  // let it paint
        return ::testing::AssertionSuccess();
    }

    // A host window of the tests' host program; its HWND.
    unsigned long open_host(int width, int height)
    {
        if (!start_windows_program(&host, session, host_window_exe_path(),
                                   {std::to_string(width), std::to_string(height)}))
            return 0;
        wait_within([&] { return program_output(&host).find('\n') != std::string::npos; }, START_MS);
        return std::strtoul(program_output(&host).c_str(), nullptr, 10);
    }

    // Compares the whole text and returns null when no part has it. The pointer leads into
    // `parts`, so it is good only until `show` fills that list again.
    const win32_window *part_saying(const std::string &text) const
    {
        for (const win32_window &part : parts)
            if (part.text == text)
                return &part;
        return nullptr;
    }

    ::testing::AssertionResult click_at(int x, int y)
    {
        // Screen coordinates, like those in the window list. Move and left click go in one
        // command, so nothing else the test does can come between them.
        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        if (run_on_display(session.server, command) != 0)
            return ::testing::AssertionFailure() << command << " failed";
        return ::testing::AssertionSuccess();
    }

    // Without a window manager a window has the keyboard once clicked into.
    ::testing::AssertionResult keys_after_click_on(const win32_window &part, const std::string &keys)
    {
        ::testing::AssertionResult clicked = click_at(part.centre_x(), part.centre_y());
        // The failed result is passed on as it is, which keeps the message naming the click that
        // failed.
        if (!clicked)
            return clicked;
        // Gives the click time to bring the keyboard to the window before keys are sent.
        sleep_ms(300);
        if (run_on_display(session.server, "xdotool key " + keys) != 0)
            return ::testing::AssertionFailure() << "xdotool key " << keys << " failed";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult close_request()
    {
        // The X window is looked up by its caption, so `show` must have filled `window` before.
        if (!send_close_box_click(session, window.text))
            return ::testing::AssertionFailure() << "no X window to ask";
        return ::testing::AssertionSuccess();
    }

    int exit_code_within(int timeout_ms)
    {
        // Differs from the 0 the tests expect, so a run that never ended is not taken for a good
        // exit.
        int code = -1000;
        if (!wait_for_windows_exit(&run, timeout_ms, &code))
            ADD_FAILURE() << "the program did not end within " << wine_time_ms(timeout_ms) << " ms";
        return code;
    }
};

TEST_F(WineDialog, TheSettingsDialogShowsItsTextAndTwoButtonsLaidOutFromItsTemplate)
{
    ASSERT_TRUE(show({"/c"}, SETTINGS_CAPTION));
    EXPECT_EQ(window.class_name, "#32770");
    EXPECT_EQ(window.owner, 0u);
    const win32_window *text = part_saying(SETTINGS_TEXT);
    const win32_window *yes = part_saying("Yes");
    const win32_window *agree = part_saying("I Agree");
    // The count and the null checks are ASSERTs because the lines below use these pointers.
    ASSERT_EQ(parts.size(), 3u);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(agree, nullptr);
    EXPECT_EQ(text->class_name, "Static");
    EXPECT_EQ(yes->class_name, "Button");
    EXPECT_EQ(yes->id, 1);                // IDOK
    // The low four bits of a button's style hold its type: 1 is a default push button, 0 a plain
    // one.
    EXPECT_EQ(yes->style & 0xF, 1u);      // the default button
    EXPECT_EQ(agree->id, 2);              // IDCANCEL
    EXPECT_EQ(agree->style & 0xF, 0u);

    // The template in dialog units: text at 8,8; buttons 50 by 14 at 100,8
    // and 100,28.
    const double unit_x = yes->width / 50.0;
    // The pixel size of a dialog unit depends on the font, so it is measured from a button of
    // known size. A button of 75 by 23 pixels gives 1.5 and about 1.64 pixels per unit. The
    // buttons are then 28 - 8 = 20 units or about 33 pixels apart, and the text lies 100 - 8 = 92
    // units or 138 pixels left of them. The tolerance of 1.5 absorbs rounding to whole pixels.
    const double unit_y = yes->height / 14.0;
    EXPECT_EQ(agree->width, yes->width);
    EXPECT_EQ(agree->height, yes->height);
    EXPECT_EQ(agree->x, yes->x);
    EXPECT_NEAR(agree->y - yes->y, 20 * unit_y, 1.5);
    EXPECT_NEAR(yes->x - text->x, 92 * unit_x, 1.5);
    EXPECT_EQ(yes->y, text->y);

    // On the screen: five lines of text, a label on each button.
    rgb_image shot;
    ASSERT_TRUE(take_screenshot(session.server, &shot));
    // The text has four line breaks, hence five bands, as long as blank rows separate the lines.
    EXPECT_EQ(ink_bands(shot, *text), 5);
    EXPECT_EQ(ink_bands(shot, inner(*yes)), 1);
    EXPECT_EQ(ink_bands(shot, inner(*agree)), 1);

    ASSERT_TRUE(keys_after_click_on(*text, "Escape"));
    EXPECT_EQ(exit_code_within(END_MS), 0);
}

// These names share one scope with those of `close_kind` further down, so no name may appear in
// both.
enum answer_kind { CLICK_YES, CLICK_AGREE, PRESS_ENTER, PRESS_ESCAPE, CLOSE_BOX, TAB_THEN_SPACE };

struct answer {
    const char *name;
    answer_kind kind;
};

// GoogleTest calls this to show the parameter; without it a failure would print the raw bytes of
// the struct.
void PrintTo(const answer &way, std::ostream *out)
{
    *out << way.name;
}

class WineSettingsDialogEndsOn : public WineDialog, public ::testing::WithParamInterface<answer> {
};

TEST_P(WineSettingsDialogEndsOn, EndsWithExitCodeZero)
{
    ASSERT_TRUE(show({"/c"}, SETTINGS_CAPTION));
    const win32_window *text = part_saying(SETTINGS_TEXT);
    const win32_window *yes = part_saying("Yes");
    const win32_window *agree = part_saying("I Agree");
    ASSERT_TRUE(text != nullptr && yes != nullptr && agree != nullptr);
    // A click on the text does nothing.
    ASSERT_TRUE(click_at(text->centre_x(), text->centre_y()));
    // Time for a wrong reaction to the click to show; otherwise the check below could pass while
    // the program was still closing.
    sleep_ms(500);
    ASSERT_TRUE(still_running(&run)) << "a click on the text ended it";

    switch (GetParam().kind) {
    case CLICK_YES:
        ASSERT_TRUE(click_at(yes->centre_x(), yes->centre_y()));
        break;
    case CLICK_AGREE:
        ASSERT_TRUE(click_at(agree->centre_x(), agree->centre_y()));
        break;
    case PRESS_ENTER:
        // The click goes on the text because it gives the window the keyboard without pressing a
        // button, leaving the key alone to end the dialog.
        ASSERT_TRUE(keys_after_click_on(*text, "Return"));
        break;
    case PRESS_ESCAPE:
        ASSERT_TRUE(keys_after_click_on(*text, "Escape"));
        break;
    case CLOSE_BOX:
        ASSERT_TRUE(close_request());
        break;
    case TAB_THEN_SPACE:
        // Two keys in order: Tab moves the focus to another control, and Space presses the button
        // that then has it.
        ASSERT_TRUE(keys_after_click_on(*text, "Tab space"));
        break;
    }
    // Both buttons and every other way out give 0, so the exit code does not tell which answer was
    // chosen.
    EXPECT_EQ(exit_code_within(END_MS), 0) << program_output(&run);
}

INSTANTIATE_TEST_SUITE_P(Answers, WineSettingsDialogEndsOn,
                         ::testing::Values(answer{"ClickOnYes", CLICK_YES}, answer{"ClickOnIAgree", CLICK_AGREE},
                                           answer{"Enter", PRESS_ENTER}, answer{"Escape", PRESS_ESCAPE},
                                           answer{"CloseBox", CLOSE_BOX}, answer{"TabThenSpace", TAB_THEN_SPACE}),
                         [](const ::testing::TestParamInfo<answer> &way) { return std::string(way.param.name); });

TEST_F(WineDialog, TheSettingsDialogIsOwnedByTheHostWindowGiven)
{
    const unsigned long host_window = open_host(400, 300);
    ASSERT_NE(host_window, 0u);
    // The id follows a colon here, while the notice's test passes it as a separate argument.
    ASSERT_TRUE(show({"/c:" + std::to_string(host_window)}, SETTINGS_CAPTION));
    EXPECT_EQ(window.owner, host_window);
    // Whichever child is listed first gets the click below, so there has to be one.
    ASSERT_FALSE(parts.empty());
    ASSERT_TRUE(keys_after_click_on(parts[0], "Return"));
    EXPECT_EQ(exit_code_within(END_MS), 0);
}

TEST_F(WineDialog, ThePasswordNoticeSaysPasswordsAreNotImplementedUnderTheSaverTitleWithOneOkButton)
{
    const unsigned long host_window = open_host(520, 380);
    ASSERT_NE(host_window, 0u);
    ASSERT_TRUE(show({"/a", std::to_string(host_window)}, NOTICE_CAPTION));
    EXPECT_EQ(window.owner, host_window);
    const win32_window *text = part_saying(NOTICE_TEXT);
    ASSERT_NE(text, nullptr);
    // Each comparison adds 0 or 1, so this counts the parts of class Button.
    int buttons = 0;
    for (const win32_window &part : parts)
        buttons += part.class_name == "Button";
    EXPECT_EQ(buttons, 1);
    const win32_window *ok = part_saying("OK");
    ASSERT_NE(ok, nullptr);
    // The right side is the text's last row. With y = 20 and height 32 that is 51, so the button
    // must start at 52 or lower.
    EXPECT_GT(ok->y, text->y + text->height - 1);  // the button under the text
    rgb_image shot;
    ASSERT_TRUE(take_screenshot(session.server, &shot));
    // The message box wraps the line to fit a 640-pixel-wide screen.
    EXPECT_EQ(ink_bands(shot, *text), 2);
    EXPECT_EQ(ink_bands(shot, inner(*ok)), 1);
    ASSERT_TRUE(click_at(ok->centre_x(), ok->centre_y()));
    EXPECT_EQ(exit_code_within(END_MS), 0);
}

enum close_kind { CLICK_OK, PRESS_RETURN, PRESS_ESC, PRESS_SPACE, CLOSE_REQUEST };

struct closing {
    const char *name;
    close_kind kind;
};

void PrintTo(const closing &way, std::ostream *out)
{
    *out << way.name;
}

class WinePasswordNoticeClosesOn : public WineDialog, public ::testing::WithParamInterface<closing> {
};

TEST_P(WinePasswordNoticeClosesOn, EndsWithExitCodeZero)
{
    // No window id is given, so the notice is also shown to work without a host.
    ASSERT_TRUE(show({"/a"}, NOTICE_CAPTION));
    const win32_window *text = part_saying(NOTICE_TEXT);
    const win32_window *ok = part_saying("OK");
    ASSERT_TRUE(text != nullptr && ok != nullptr);
    // As with the settings dialog, a click on the text must change nothing; only then does the
    // exit below prove that the chosen way closed the notice.
    ASSERT_TRUE(click_at(text->centre_x(), text->centre_y()));
    sleep_ms(500);
    ASSERT_TRUE(still_running(&run)) << "a click on the text closed it";

    switch (GetParam().kind) {
    case CLICK_OK:
        ASSERT_TRUE(click_at(ok->centre_x(), ok->centre_y()));
        break;
    case PRESS_RETURN:
        ASSERT_TRUE(keys_after_click_on(*text, "Return"));
        break;
    case PRESS_ESC:
        ASSERT_TRUE(keys_after_click_on(*text, "Escape"));
        break;
    case PRESS_SPACE:
        // Space presses the focused button, and OK is the only one the notice has.
        ASSERT_TRUE(keys_after_click_on(*text, "space"));
        break;
    case CLOSE_REQUEST:
        ASSERT_TRUE(close_request());
        break;
    }
    EXPECT_EQ(exit_code_within(END_MS), 0) << program_output(&run);
}

// The last argument builds each test's name from its row, so the row names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, WinePasswordNoticeClosesOn,
                         ::testing::Values(closing{"ClickOnOk", CLICK_OK}, closing{"Return", PRESS_RETURN},
                                           closing{"Escape", PRESS_ESC}, closing{"Space", PRESS_SPACE},
                                           closing{"CloseBox", CLOSE_REQUEST}),
                         [](const ::testing::TestParamInfo<closing> &way) { return std::string(way.param.name); });

}  // namespace
