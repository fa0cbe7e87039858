// MessageBoxA: a modal box with a text and one OK button. Without a display
// the caption and text go to standard error instead.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "active_window.h"
#include "dialog_look.h"
#include "modal_form.h"
#include "primary_monitor.h"
#include "text_lines.h"

// Margins, gaps and the button, in dialog units of the box's font.
static const int MARGIN_X = 8;
static const int MARGIN_Y = 8;
static const int TEXT_TO_BUTTON = 7;
static const int BUTTON_WIDTH = 50;
static const int BUTTON_HEIGHT = 14;
static const int MESSAGE_TEXT_ID = 0xFFFF;

static void write_to_standard_error(const std::string &caption, const std::string &text)
{
    // Both texts are arguments and not the format, so a percent sign in them is printed as it
    // stands.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// OK, Enter, Escape and the close box all close it.
static void on_box_command(modal_form *form, int id, Window control, void *context)
{
    (void)id;
    (void)control;
    (void)context;
    // The id can be ignored because the box has one answer: MessageBoxA returns IDOK whichever way
    // it was closed.
    end_form(form);
}

// The text's lines, wrapped at five eighths of the screen's width.
static void lay_out_box(modal_form *form, const std::string &text, int *client_width, int *client_height)
{
    const dialog_base_units units = form->font->base_units;
    const int margin_x = dialog_x_to_pixels(MARGIN_X, units);
    const int margin_y = dialog_y_to_pixels(MARGIN_Y, units);
    const int button_width = dialog_x_to_pixels(BUTTON_WIDTH, units);
    const int button_height = dialog_y_to_pixels(BUTTON_HEIGHT, units);

    // On a screen 1920 wide the limit is 1200 pixels. A single word wider than that is not cut, so
    // the box can still come out wider.
    const std::vector<std::string> lines =
        lay_out_lines(text, form->session->screen_width * 5 / 8, x_text_width, form->font);
    std::string laid_out;
    int text_width = 0;
    for (std::size_t index = 0; index < lines.size(); index++) {
        text_width = std::max(text_width, x_text_width(lines[index], form->font));
        if (index > 0)
            laid_out += '\n';
        laid_out += lines[index];
    }
    // Three lines in a font 16 pixels high take 48. The client width is then the largest of what
    // text, button and caption need, so a short message does not cut off a long caption.
    const int text_height = static_cast<int>(lines.size()) * form->font->height;
    *client_width = std::max({text_width + 2 * margin_x, button_width + 2 * margin_x, form_caption_width(form)});
    *client_height = margin_y + text_height + dialog_y_to_pixels(TEXT_TO_BUTTON, units) + button_height + margin_y;

    form_control message;
    message.kind = STATIC_CONTROL;
    message.id = MESSAGE_TEXT_ID;
    message.text = laid_out;
    message.x = margin_x;
    message.y = margin_y;
    message.width = std::max(text_width, 1);
    message.height = std::max(text_height, 1);
    // The text already carries its line breaks from lay_out_lines, so it must not be wrapped a
    // second time when drawn.
    message.word_wrap = false;
    form->controls.push_back(message);

    form_control ok;
    ok.kind = BUTTON_CONTROL;
    ok.id = IDOK;
    ok.text = "OK";
    // Needs the final client width, hence after the sizes above. A client area 300 wide and a
    // button 75 wide give 112, the odd pixel falling to the right.
    ok.x = (*client_width - button_width) / 2;
    ok.y = *client_height - margin_y - button_height;
    ok.width = button_width;
    ok.height = button_height;
    // Being a tab stop as well as the default makes initial_focus choose this button.
    ok.tab_stop = true;
    ok.is_default = true;
    form->controls.push_back(ok);
}

// Centred on the owner, or else on the primary monitor.
static void place_box(const modal_form *form, int width, int height, int *x, int *y)
{
    int area_x = 0, area_y = 0, area_width = 0, area_height = 0;
    // A box larger than its owner gets a negative offset: an owner at 0 and 100 wide with a box
    // 300 wide gives -100, which create_form later moves back to 0. If the owner's rectangle
    // cannot be had, primary_monitor_area overwrites all four values.
    if (form->owner == 0 || !window_on_root(form->session, form->owner, &area_x, &area_y, &area_width, &area_height))
        primary_monitor_area(form->session, &area_x, &area_y, &area_width, &area_height);
    *x = area_x + (area_width - width) / 2;
    *y = area_y + (area_height - height) / 2;
}

static void show_message_box(HWND owner, LPCSTR text, LPCSTR caption)
{
    const std::string message = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "Error";

    x_session *session = dialog_x_session();
    if (session == nullptr) {
        write_to_standard_error(title, message);
        return;
    }
    x_font font;
    if (!open_x_font(session, "", DIALOG_FONT_POINTS, &font)) {
        write_to_standard_error(title, message);
        return;
    }

    modal_form form;
    form.session = session;
    form.font = &font;
    form.caption = title;
    form.owner = form_owner(session, reinterpret_cast<unsigned long>(owner));
    form.on_command = on_box_command;
    // Comes before the layout and the size calculation, because form_outer_size adds the offsets
    // set here.
    prepare_form(&form);
    int client_width = 0, client_height = 0;
    lay_out_box(&form, message, &client_width, &client_height);
    int width = 0, height = 0, x = 0, y = 0;
    form_outer_size(&form, client_width, client_height, &width, &height);
    place_box(&form, width, height, &x, &y);

    if (create_form(&form, x, y, client_width, client_height)) {
        // Read before the box becomes active, and put back before destroy_form, so that the active
        // window does not go on naming a destroyed one.
        const HWND active_before = GetActiveWindow();
        set_active_window(reinterpret_cast<HWND>(form.window));
        run_form(&form);
        set_active_window(active_before);
        destroy_form(&form);
    } else {
        write_to_standard_error(title, message);
    }
    // The form holds a pointer to this font, so it is closed only after the form has been run and
    // destroyed.
    close_x_font(&font);
}

// Short of memory, the text goes to standard error as when there is no
// display.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    (void)type;  // only MB_OK is offered
    try {
        show_message_box(owner, text, caption);
    } catch (const std::bad_alloc &) {
        // Prints from the caller's pointers, because building strings again could run out of
        // memory once more.
        std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Error", text != nullptr ? text : "");
    }
    return IDOK;
}
