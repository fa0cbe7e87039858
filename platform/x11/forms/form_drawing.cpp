// Drawing a modal form: the frame and caption we draw when no window manager
// does, push buttons and static texts.
#include "modal_form.h"
#include "text_lines.h"

static const int CAPTION_PADDING = 6;  // above and below the caption's text
static const int CAPTION_TEXT_INDENT = 8;
static const int FOCUS_MARK_INSET = 3;

// `baseline` is where the letters stand, not their top, so callers add the font's ascent to the
// top of the line.
static void draw_text(const modal_form *form, XftDraw *draw, const XftColor *colour, int x, int baseline,
                      const std::string &text)
{
    XftDrawStringUtf8(draw, colour, form->font->font, x, baseline, reinterpret_cast<const FcChar8 *>(text.data()),
                      static_cast<int>(text.size()));
}

// The box is as high as the caption bar and half as wide again, set against the inside of the
// right frame edge. Drawing and hit-testing both take it from here, so that a click counts where
// the cross is seen.
static void close_box_rectangle(const modal_form *form, int *x, int *y, int *width, int *height)
{
    *height = caption_bar_height(form->font);
    *width = *height * 3 / 2;
    *x = form->width - FORM_FRAME_WIDTH - *width;
    *y = FORM_FRAME_WIDTH;
}

int caption_bar_height(const x_font *font)
{
    return font->height + 2 * CAPTION_PADDING;
}

// Room for the caption beside the close box, without the frame's own width: a font height of 15
// makes a bar of 27 and a box of 40, so a text of 100 pixels needs 16 + 100 + 40 = 156.
int form_caption_width(const modal_form *form)
{
    // The ratio must match the one in close_box_rectangle.
    const int box_width = caption_bar_height(form->font) * 3 / 2;
    return 2 * CAPTION_TEXT_INDENT + x_text_width(form->caption, form->font) + box_width;
}

bool on_close_box(const modal_form *form, int x, int y)
{
    // An unframed form has no box of ours, so no point in its window may count as a hit.
    if (!form->framed)
        return false;
    int left, top, width, height;
    close_box_rectangle(form, &left, &top, &width, &height);
    return x >= left && x < left + width && y >= top && y < top + height;
}

void draw_form_frame(const modal_form *form)
{
    if (!form->framed)
        return;
    Display *display = form->session->display;
    const unsigned width = static_cast<unsigned>(form->width);
    const unsigned height = static_cast<unsigned>(form->height);
    XSetLineAttributes(display, form->gc, 1, LineSolid, CapButt, JoinMiter);
    XSetForeground(display, form->gc, form->colours.frame.pixel);
    // XDrawRectangle covers one pixel more than the width and height it is given, hence the - 1 to
    // keep the right and bottom edges inside the window.
    XDrawRectangle(display, form->window, form->gc, 0, 0, width - 1, height - 1);
    const int caption_height = caption_bar_height(form->font);
    XSetForeground(display, form->gc, form->colours.caption.pixel);
    XFillRectangle(display, form->window, form->gc, FORM_FRAME_WIDTH, FORM_FRAME_WIDTH, width - 2 * FORM_FRAME_WIDTH,
                   static_cast<unsigned>(caption_height));
    const int baseline = FORM_FRAME_WIDTH + (caption_height - form->font->height) / 2 + form->font->ascent;
    draw_text(form, form->frame_draw, &form->colours.caption_text, FORM_FRAME_WIDTH + CAPTION_TEXT_INDENT, baseline,
              form->caption);

    // The close box: a thin cross, over a caption too long for the bar.
    int box_x, box_y, box_width, box_height;
    close_box_rectangle(form, &box_x, &box_y, &box_width, &box_height);
    XSetForeground(display, form->gc, form->colours.caption.pixel);
    XFillRectangle(display, form->window, form->gc, box_x, box_y, static_cast<unsigned>(box_width),
                   static_cast<unsigned>(box_height));
    const int arm = form->font->height * 3 / 8;
    const int centre_x = box_x + box_width / 2;
    const int centre_y = box_y + box_height / 2;
    XSetForeground(display, form->gc, form->colours.caption_text.pixel);
    XDrawLine(display, form->window, form->gc, centre_x - arm, centre_y - arm, centre_x + arm, centre_y + arm);
    XDrawLine(display, form->window, form->gc, centre_x - arm, centre_y + arm, centre_x + arm, centre_y - arm);
}

static void draw_rectangle(const modal_form *form, Window window, unsigned long pixel, int inset, int width,
                           int height)
{
    // Too small a rectangle is skipped because its size is cast to unsigned: a width of 6 at an
    // inset of 3 would become -1 and wrap to a huge value.
    if (width - 2 * inset < 2 || height - 2 * inset < 2)
        return;
    XSetForeground(form->session->display, form->gc, pixel);
    XDrawRectangle(form->session->display, window, form->gc, inset, inset,
                   static_cast<unsigned>(width - 2 * inset - 1), static_cast<unsigned>(height - 2 * inset - 1));
}

static void draw_button(const modal_form *form, const form_control *control, bool focused)
{
    Display *display = form->session->display;
    // Filling the whole face first covers the earlier label, edge and focus mark, so a change of
    // state needs no separate clearing.
    XftDrawRect(control->draw, control->pressed ? &form->colours.button_pressed : &form->colours.button_face, 0, 0,
                static_cast<unsigned>(control->width), static_cast<unsigned>(control->height));
    XSetLineAttributes(display, form->gc, 1, LineSolid, CapButt, JoinMiter);
    if (control->is_default) {
        // Two nested outlines, at insets 0 and 1, make an edge two pixels thick.
        draw_rectangle(form, control->window, form->colours.default_edge.pixel, 0, control->width, control->height);
        draw_rectangle(form, control->window, form->colours.default_edge.pixel, 1, control->width, control->height);
    } else {
        draw_rectangle(form, control->window, form->colours.button_edge.pixel, 0, control->width, control->height);
    }
    if (focused) {
        static const char DOTS[] = {1, 1};
        // One pixel on, one off. The frame and the buttons share this GC, so the line style goes
        // back to solid once the mark is drawn.
        XSetLineAttributes(display, form->gc, 1, LineOnOffDash, CapButt, JoinMiter);
        XSetDashes(display, form->gc, 0, DOTS, 2);
        draw_rectangle(form, control->window, form->colours.focus_mark.pixel, FOCUS_MARK_INSET, control->width,
                       control->height);
        XSetLineAttributes(display, form->gc, 1, LineSolid, CapButt, JoinMiter);
    }
    const int text_width = x_text_width(control->text, form->font);
    const int baseline = (control->height - form->font->height) / 2 + form->font->ascent;
    draw_text(form, control->draw, &form->colours.text, (control->width - text_width) / 2, baseline, control->text);
}

static void draw_static(const modal_form *form, const form_control *control)
{
    const std::vector<std::string> lines =
        lay_out_lines(control->text, control->word_wrap ? control->width : 0, x_text_width, form->font);
    int top = 0;
    for (const std::string &line : lines) {
        // A line that starts inside the control is still drawn, and the X server clips what hangs
        // below the window; one that starts at or past the bottom is dropped with all after it.
        if (top >= control->height)
            break;
        int x = 0;
        if (control->alignment != ALIGN_LEFT) {
            // Negative for a line wider than the control: centred text then loses both ends,
            // right-aligned text its beginning.
            const int spare = control->width - x_text_width(line, form->font);
            x = control->alignment == ALIGN_CENTRE ? spare / 2 : spare;
        }
        draw_text(form, control->draw, &form->colours.text, x, top + form->font->ascent, line);
        top += form->font->height;
    }
}

void draw_form_control(const modal_form *form, const form_control *control)
{
    if (!control->visible || control->draw == nullptr)
        return;
    // Focus is matched by address, so `control` must point into form->controls; a copy would be
    // drawn without its mark. A focus below 0 means no control has it.
    if (control->kind == BUTTON_CONTROL)
        draw_button(form, control, form->focus >= 0 && &form->controls[static_cast<std::size_t>(form->focus)] == control);
    else
        draw_static(form, control);
}
