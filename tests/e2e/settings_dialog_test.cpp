// The settings dialog (sorvane /c), shown for real on Xvfb, read off the
// screen and answered as a person would.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dialog_fixture.h"

namespace {

// Starts the dialog on a test X server, finds its texts in a screenshot, and measures or answers
// it from where those texts turned up. The fixture's show() must run first, because it fills the
// window id and box that the tests use; read_layout() then turns one screenshot into text
// positions, and button rectangles are worked back from those. Input goes in as synthetic clicks
// and keys or as a close request, and each test ends by expecting exit code 0 within three
// seconds. Lengths given in dialog units pass through dx() and dy() before they are compared with
// pixels.
struct settings_layout {
    text_place lines[5];
    text_place yes;
    text_place agree;
    text_place caption;
};

class SettingsDialog : public DialogTest {
protected:
    // Zero is no valid X window, so it marks a dialog that has not been found.
    unsigned long dialog = 0;
    // Measured once in show(), in screen pixels; it does not follow a later move.
    window_box box;

    // The arguments choose between an unowned dialog and one given a host window, as "/c:" and a
    // decimal window id.
    void show(const std::vector<std::string> &args = {"/c"})
    {
        dialog = start(args);
        ASSERT_NE(dialog, 0u) << "no dialog window: " << program_output(&run);
        ASSERT_TRUE(window_geometry(server, dialog, &box));
    }

    // A failed ASSERT leaves only this function, not the test that called it. Callers therefore
    // check HasFatalFailure() before they use the layout, which would otherwise hold unset
    // positions.
    void read_layout(settings_layout *layout)
    {
        // All the texts are sought in this one picture, so their positions can be compared with
        // each other.
        rgb_image shot;
        ASSERT_TRUE(take_screenshot(server, &shot));
        for (int index = 0; index < 5; index++)
            ASSERT_TRUE(find_text(shot, SETTINGS_LINES[index], DIALOG_FACE_COLOUR, &layout->lines[index]));
        ASSERT_TRUE(find_text(shot, "Yes", BUTTON_FACE_COLOUR, &layout->yes));
        ASSERT_TRUE(find_text(shot, "I Agree", BUTTON_FACE_COLOUR, &layout->agree));
        ASSERT_TRUE(find_text(shot, SETTINGS_CAPTION, CAPTION_COLOUR, &layout->caption, CAPTION_TEXT_COLOUR));
    }

    // A button's rectangle on the screen, from where its centred text shows.
    window_box button_around(const text_place &text) const
    {
        window_box button;
        button.width = dx(50);
        button.height = dy(14);
        // Undoes the centring: half the space left over lies before the text. With a button 100
        // pixels wide and a text advance of 20, the button starts 40 pixels left of the pen. An
        // odd remainder is cut by the integer division, so the result can be a pixel off.
        button.x = text.pen_x - (button.width - text.advance) / 2;
        button.y = text.top - (button.height - text.height) / 2;
        return button;
    }

    // Pixels of the focus mark's colour in a button, outside its text.
    int focus_mark_pixels(const rgb_image &shot, const text_place &text) const
    {
        const window_box button = button_around(text);
        int count = 0;
        for (int y = button.y; y < button.y + button.height; y++)
            for (int x = button.x; x < button.x + button.width; x++) {
                // The right and bottom edges are exclusive, and letters are left out so that their
                // pixels cannot pass for the mark.
                const bool in_text = x >= text.ink_left && x < text.ink_left + text.ink_width && y >= text.top &&
                                     y < text.top + text.height;
                const rgb colour = pixel_at(shot, x, y);
                // The colour is packed as 0xRRGGBB, and the shift binds tighter than the mask:
                // 0x123456 gives red 0x12, green 0x34 and blue 0x56.
                if (!in_text && colour.red == (FOCUS_MARK_COLOUR >> 16 & 0xFF) &&
                    colour.green == (FOCUS_MARK_COLOUR >> 8 & 0xFF) && colour.blue == (FOCUS_MARK_COLOUR & 0xFF))
                    count++;
            }
        return count;
    }
};

TEST_F(SettingsDialog, ShowsItsCaptionTextAndButtonsLaidOutInDialogUnits)
{
    show();
    EXPECT_EQ(window_property(server, dialog, "WM_NAME"), "\"" SETTINGS_CAPTION "\"");
    EXPECT_EQ(window_property(server, dialog, "_NET_WM_NAME"), "\"" SETTINGS_CAPTION "\"");
    EXPECT_EQ(window_property(server, dialog, "WM_CLASS"), "\"sorvane\", \"Sorvane\"");
    // Zero here means that no owner is set.
    EXPECT_EQ(transient_for(server, dialog), 0u);

    settings_layout layout;
    read_layout(&layout);
    if (HasFatalFailure())
        return;

    // The static text keeps its five lines, one font height apart, and the
    // client area starts 8 units above and left of its first line.
    const int client_x = layout.lines[0].pen_x - dx(8);
    const int client_y = layout.lines[0].top - dy(8);
    for (int index = 0; index < 5; index++) {
        SCOPED_TRACE(SETTINGS_LINES[index]);
        EXPECT_EQ(layout.lines[index].pen_x, layout.lines[0].pen_x);
        EXPECT_EQ(layout.lines[index].top, layout.lines[0].top + index * font.height);
        EXPECT_TRUE(inside(layout.lines[index], box));
    }
    // The buttons at 100,8 and 100,28, 50 by 14 units, their text centred.
    const window_box yes = button_around(layout.yes);
    const window_box agree = button_around(layout.agree);
    // One pixel of tolerance covers the halving in button_around().
    EXPECT_NEAR(yes.x, client_x + dx(100), 1);
    EXPECT_NEAR(yes.y, client_y + dy(8), 1);
    EXPECT_NEAR(agree.x, client_x + dx(100), 1);
    // Exact, since both texts are centred alike and the offset cancels out. The two heights are
    // converted separately, as the positions themselves are, because dy(20) could round
    // differently.
    EXPECT_EQ(layout.agree.top - layout.yes.top, dy(28) - dy(8));
    // A client area of 160 by 64 units fills the window, but for a frame.
    EXPECT_GE(client_x, box.x);
    EXPECT_LE(client_x + dx(160), box.x + box.width);
    // At most two pixels of width may go to the frame, both sides together. The height has no such
    // limit, as the title bar adds to it.
    EXPECT_LE(box.width - dx(160), 2);
    EXPECT_LE(client_y + dy(64), box.y + box.height);
    // The caption, without a window manager, on the dialog's own title bar.
    EXPECT_TRUE(inside(layout.caption, box));
    // In whole pixels this lets the caption end exactly where the client area begins, but not
    // reach into it.
    EXPECT_LT(layout.caption.top + layout.caption.height, client_y + 1);

    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

enum answer_kind { CLICK_YES, CLICK_AGREE, PRESS_ENTER, PRESS_ESCAPE, CLOSE_BOX, CLICK_CROSS, TAB_THEN_SPACE };

// The name becomes part of the test's name, so it must be unique and made of characters GoogleTest
// accepts there.
struct answer {
    const char *name;
    answer_kind kind;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes.
void PrintTo(const answer &c, std::ostream *out)
{
    *out << c.name;
}

class SettingsDialogEndsOn : public SettingsDialog, public ::testing::WithParamInterface<answer> {
};

TEST_P(SettingsDialogEndsOn, EndsWithExitCodeZero)
{
    show();
    settings_layout layout;
    read_layout(&layout);
    if (HasFatalFailure())
        return;
    // A dialog that closed by itself with 0 would otherwise pass as if it had been answered.
    sleep_ms(300);
    ASSERT_TRUE(still_running(&run)) << "it ended before being answered";

    switch (GetParam().kind) {
    case CLICK_YES:
        ASSERT_TRUE(click_at(layout.yes.centre_x(), layout.yes.centre_y()));
        break;
    case CLICK_AGREE:
        ASSERT_TRUE(click_at(layout.agree.centre_x(), layout.agree.centre_y()));
        break;
    case PRESS_ENTER:
        ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
        break;
    case PRESS_ESCAPE:
        ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
        break;
    case CLOSE_BOX:
        ASSERT_TRUE(send_close_request(&client, dialog));
        break;
    case CLICK_CROSS:
        // Without a window manager the dialog draws its own title bar, with
        // a cross at its right end.
        ASSERT_TRUE(click_at(box.x + box.width - 12, layout.caption.centre_y()));
        break;
    case TAB_THEN_SPACE:
        // Tab moves the focus from Yes to I Agree, and the space then presses the focused button.
        ASSERT_EQ(run_on_display(server, "xdotool key Tab space"), 0);
        break;
    }
    EXPECT_EQ(exit_code_within(3000), 0) << program_output(&run);
}

INSTANTIATE_TEST_SUITE_P(Answers, SettingsDialogEndsOn,
                         ::testing::Values(answer{"ClickOnYes", CLICK_YES}, answer{"ClickOnIAgree", CLICK_AGREE},
                                           answer{"Enter", PRESS_ENTER}, answer{"Escape", PRESS_ESCAPE},
                                           answer{"CloseBox", CLOSE_BOX}, answer{"TitleBarCross", CLICK_CROSS},
                                           answer{"TabThenSpace", TAB_THEN_SPACE}),
                         [](const ::testing::TestParamInfo<answer> &case_info) { return std::string(case_info.param.name); });

TEST_F(SettingsDialog, AClickOnTheStaticTextDoesNothing)
{
    show();
    settings_layout layout;
    read_layout(&layout);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(click_at(layout.lines[1].centre_x(), layout.lines[1].centre_y()));
    ASSERT_TRUE(click_at(layout.lines[4].centre_x(), layout.lines[4].centre_y()));
    // Gives a dialog that wrongly took the clicks as an answer time to end before the check.
    sleep_ms(500);
    EXPECT_TRUE(still_running(&run));
    window_box still;
    EXPECT_TRUE(window_geometry(server, dialog, &still));
    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

TEST_F(SettingsDialog, TabAndShiftTabMoveTheFocusBetweenTheButtons)
{
    show();
    settings_layout layout;
    read_layout(&layout);
    if (HasFatalFailure())
        return;
    // The steps run on one dialog, each starting from the focus the last one left. With two
    // buttons, the second Tab wraps round to Yes, and shift+Tab from Yes wraps to I Agree.
    const struct {
        const char *keys;  // typed before looking
        bool on_yes;
    } steps[] = {{"", true}, {"Tab", false}, {"Tab", true}, {"shift+Tab", false}, {"shift+Tab", true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string("after ") + step.keys);
        if (*step.keys != 0) {
            ASSERT_EQ(run_on_display(server, std::string("xdotool key ") + step.keys), 0);
            // Leaves time for the focus mark to be redrawn before the screenshot.
            sleep_ms(200);
        }
        rgb_image shot;
        ASSERT_TRUE(take_screenshot(server, &shot));
        // Both buttons are checked, so a mark left behind on the old one fails as well.
        EXPECT_EQ(focus_mark_pixels(shot, layout.yes) > 0, step.on_yes);
        EXPECT_EQ(focus_mark_pixels(shot, layout.agree) > 0, !step.on_yes);
    }
    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

TEST_F(SettingsDialog, IsOwnedByTheHostWindowAndPlacedInItsClientArea)
{
    const int host_x = 100, host_y = 80;
    const unsigned long host = create_host_window(&client, host_x, host_y, 400, 300);
    ASSERT_NE(host, 0u);
    show({"/c:" + std::to_string(host)});
    EXPECT_EQ(transient_for(server, dialog), host);
    EXPECT_EQ(window_property(server, dialog, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL");
    // Its top-left corner at 6,18 dialog units in the host's client area.
    EXPECT_EQ(box.x, host_x + dx(6));
    EXPECT_EQ(box.y, host_y + dy(18));
    ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

TEST_F(SettingsDialog, AHostThatIsNoWindowGivesAnUnownedDialogWithoutAnyError)
{
    // A well-formed number that should name no window on this fresh server.
    show({"/c:1234567"});
    EXPECT_EQ(transient_for(server, dialog), 0u);
    EXPECT_EQ(box.x, dx(6));  // on the screen, where the template says
    EXPECT_EQ(box.y, dy(18));
    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
    // Xlib's default error handler prints a message and exits with a nonzero code, so an X error
    // over the bad id would show here or in the exit code.
    EXPECT_EQ(program_output(&run), "");
}

}  // namespace
