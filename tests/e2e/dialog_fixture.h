// A test server with the saver's settings dialog or password notice on it:
// starting the program, finding its window, and finding on the screen the
// text it should show, drawn in the dialogs' font and colours.
#ifndef SORVANE_E2E_DIALOG_FIXTURE_H
#define SORVANE_E2E_DIALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialog_look.h"
#include "e2e_support.h"
#include "x_inspection.h"

#define SETTINGS_CAPTION "Sorvane - v0.1 Screensaver Setup"
#define NOTICE_CAPTION "Sorvane - v0.1 Screensaver"
#define NOTICE_TEXT "This Screensaver doesn't implement the Password Stuff !!!!"

const char *const SETTINGS_LINES[] = {"The Problem is :", "Choice .", "This conveniently", "solves the Problem",
                                      ",doesn't it ?"};

// Where a line of text shows: its pen position and the top of its line box.
struct text_place {
    int pen_x = 0;
    int top = 0;
    int ink_left = 0;  // where its ink starts, and how wide and high it is
    int ink_width = 0;
    int height = 0;
    int advance = 0;
    int centre_x() const { return ink_left + ink_width / 2; }
    int centre_y() const { return top + height / 2; }
};

class DialogTest : public ::testing::Test {
protected:
    x_server server;
    x_client client;
    program_run run;
    dialog_font_metrics font;

    void SetUp() override
    {
        ASSERT_TRUE(start_x_server(&server, "640x480x24"));
        ASSERT_TRUE(connect_x_client(&client, server));
        ASSERT_TRUE(measure_dialog_font(server, &font));
    }

    void TearDown() override
    {
        end_program(&run);
        disconnect_x_client(&client);
        stop_x_server(&server);
    }

    // Starts the saver with these arguments and waits for its window.
    unsigned long start(const std::vector<std::string> &args)
    {
        if (!start_program(&run, &server, sorvane_path(), args))
            return 0;
        const unsigned long window = wait_for_window_of(server, run.pid, 5000);
        if (window != 0)
            sleep_ms(200);  // let it draw
        return window;
    }

    int exit_code_within(int timeout_ms)
    {
        int code = -1000;
        if (!wait_for_exit(&run, timeout_ms, &code))
            ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms";
        return code;
    }

    // Dialog units of the dialog font to pixels, rounded as the dialog
    // manager rounds them.
    int dx(int units) const { return (units * font.char_width * 2 + 4) / 8; }
    int dy(int units) const { return (units * font.height * 2 + 8) / 16; }

    // The one place where `text` shows in the screenshot, on `background`.
    ::testing::AssertionResult find_text(const rgb_image &shot, const std::string &text, unsigned background,
                                         text_place *place, unsigned foreground = DIALOG_TEXT_COLOUR)
    {
        text_line_image drawn;
        if (!draw_dialog_text(server, text, background, foreground, &drawn))
            return ::testing::AssertionFailure() << "cannot draw \"" << text << "\" for comparison";
        const std::vector<block_place> places = find_block(shot, drawn.line);
        if (places.size() != 1)
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" shows " << places.size() << " times instead of once";
        place->ink_left = places[0].x;
        place->top = places[0].y;
        place->pen_x = places[0].x - drawn.ink_left;
        place->ink_width = drawn.line.width;
        place->height = drawn.line.height;
        place->advance = drawn.advance;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult click_at(int x, int y)
    {
        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        if (run_on_display(server, command) != 0)
            return ::testing::AssertionFailure() << command << " failed";
        return ::testing::AssertionSuccess();
    }
};

// Whether a place lies inside a window's rectangle.
inline bool inside(const text_place &place, const window_box &box)
{
    return place.ink_left >= box.x && place.top >= box.y && place.ink_left + place.ink_width <= box.x + box.width &&
           place.top + place.height <= box.y + box.height;
}

#endif
