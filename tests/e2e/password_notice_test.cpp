// The password notice (sorvane /a), shown for real on Xvfb, read off the
// screen and closed as a person would.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dialog_fixture.h"

namespace {

// The fixture behind both groups of notice tests: show_for_host() opens an owner window, starts
// the notice for it and records where the notice, its text and its OK button lie on the screen.
// The tests then compare those places or click on them, so they mean nothing until it has
// succeeded.
class PasswordNotice : public DialogTest {
protected:
    unsigned long host = 0;
    unsigned long notice = 0;
    window_box box;
    text_place text, ok;

    void show_for_host()
    {
        host = create_host_window(&client, 60, 50, 520, 380);
        ASSERT_NE(host, 0u);
        // The owner's id goes on the command line as a decimal number.
        notice = start({"/a", std::to_string(host)});
        ASSERT_NE(notice, 0u) << "no notice window: " << program_output(&run);
        ASSERT_TRUE(window_geometry(server, notice, &box));
        rgb_image shot;
        ASSERT_TRUE(take_screenshot(server, &shot));
        ASSERT_TRUE(find_text(shot, NOTICE_TEXT, DIALOG_FACE_COLOUR, &text));
        // Text and button are looked for on different background colours, so each search names the
        // one its words are drawn on.
        ASSERT_TRUE(find_text(shot, "OK", BUTTON_FACE_COLOUR, &ok));
    }
};

TEST_F(PasswordNotice, SaysPasswordsAreNotImplementedUnderTheSaverTitleWithOneOkButton)
{
    show_for_host();
    // The caption is joined to its quotes as adjacent string literals, because the property is
    // read back with the quotes around it.
    EXPECT_EQ(window_property(server, notice, "WM_NAME"), "\"" NOTICE_CAPTION "\"");
    EXPECT_EQ(window_property(server, notice, "WM_CLASS"), "\"sorvane\", \"Sorvane\"");
    EXPECT_EQ(transient_for(server, notice), host);
    EXPECT_TRUE(inside(text, box));
    EXPECT_TRUE(inside(ok, box));
    EXPECT_GT(ok.top, text.top + text.height);  // the button under the text
    // Centred on its owner.
    EXPECT_NEAR(box.x + box.width / 2, 60 + 520 / 2, 1);
    // 50 + 380 / 2 is 240; the tolerance of 1 takes up the halving of an odd height.
    EXPECT_NEAR(box.y + box.height / 2, 50 + 380 / 2, 1);

    ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
}

enum close_kind { CLICK_OK, PRESS_RETURN, PRESS_ESCAPE, PRESS_SPACE, CLOSE_BOX };

struct closing {
    const char *name;
    close_kind kind;
};

void PrintTo(const closing &c, std::ostream *out)
{
    *out << c.name;
}

class PasswordNoticeClosesOn : public PasswordNotice, public ::testing::WithParamInterface<closing> {
};

TEST_P(PasswordNoticeClosesOn, EndsWithExitCodeZero)
{
    show_for_host();
    // A failed ASSERT leaves only show_for_host(), not this test, which would otherwise go on to
    // click at places that were never found.
    if (HasFatalFailure())
        return;
    // Time for a notice that closes by itself to do so, so that the check below means something.
    sleep_ms(300);
    ASSERT_TRUE(still_running(&run)) << "it closed before being answered";
    // A click on the text does not close it.
    ASSERT_TRUE(click_at(text.centre_x(), text.centre_y()));
    // The click needs time to take effect before the notice can be said to have outlived it.
    sleep_ms(300);
    ASSERT_TRUE(still_running(&run));

    switch (GetParam().kind) {
    case CLICK_OK:
        ASSERT_TRUE(click_at(ok.centre_x(), ok.centre_y()));
        break;
    case PRESS_RETURN:
        ASSERT_EQ(run_on_display(server, "xdotool key Return"), 0);
        break;
    case PRESS_ESCAPE:
        ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
        break;
    case PRESS_SPACE:
        ASSERT_EQ(run_on_display(server, "xdotool key space"), 0);
        break;
    case CLOSE_BOX:
        ASSERT_TRUE(send_close_request(&client, notice));
        break;
    }
    EXPECT_EQ(exit_code_within(3000), 0) << program_output(&run);
}

INSTANTIATE_TEST_SUITE_P(Ways, PasswordNoticeClosesOn,
                         ::testing::Values(closing{"ClickOnOk", CLICK_OK}, closing{"Return", PRESS_RETURN},
                                           closing{"Escape", PRESS_ESCAPE}, closing{"Space", PRESS_SPACE},
                                           closing{"CloseBox", CLOSE_BOX}),
                         [](const ::testing::TestParamInfo<closing> &case_info) { return std::string(case_info.param.name); });

TEST_F(PasswordNotice, AHostThatIsNoWindowGivesAnUnownedNoticeWithoutAnyError)
{
    notice = start({"/a", "99"});
    ASSERT_NE(notice, 0u) << program_output(&run);
    // No owner is recorded for the unusable id, hence the screen's centre below.
    EXPECT_EQ(transient_for(server, notice), 0u);
    ASSERT_TRUE(window_geometry(server, notice, &box));
    EXPECT_NEAR(box.x + box.width / 2, 320, 1);  // centred on the screen
    EXPECT_NEAR(box.y + box.height / 2, 240, 1);
    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
    // The bad id must not leave even a warning in the output.
    EXPECT_EQ(program_output(&run), "");
}

}  // namespace
