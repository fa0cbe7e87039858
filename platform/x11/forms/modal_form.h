// A modal window of push buttons and static texts on X: what a message box
// and a dialog from a template are both built of. The window, its controls
// (each a child window, so each has a handle), their drawing, and the modal
// loop that turns clicks and keys into commands.
#ifndef SORVANE_PLATFORM_MODAL_FORM_H
#define SORVANE_PLATFORM_MODAL_FORM_H

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "x_font.h"
#include "x_session.h"

// Command ids of the keys: Enter clicks the default button (OK when there
// is none); Escape and the close box ask for Cancel.
const int OK_COMMAND = 1;
const int CANCEL_COMMAND = 2;

// The frame we draw when no window manager does.
const int FORM_FRAME_WIDTH = 1;

enum control_kind { BUTTON_CONTROL, STATIC_CONTROL };
enum text_alignment { ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT };

struct form_control {
    control_kind kind = STATIC_CONTROL;
    int id = 0;
    std::string text;  // UTF-8
    int x = 0;  // pixels, in the form's client area
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    bool tab_stop = false;
    bool is_default = false;         // buttons: the heavier border, and Enter
    text_alignment alignment = ALIGN_LEFT;
    bool word_wrap = true;           // statics
    Window window = 0;               // set when the form is created
    XftDraw *draw = nullptr;
    bool pressed = false;            // a mouse button went down on it
};

struct form_colours {
    XftColor face, text, button_face, button_pressed, button_edge, default_edge, focus_mark, frame, caption,
        caption_text;
};

struct modal_form;
// Called for each command; `control` is the window of the control with that
// id, or 0. Ends the form with end_form, or leaves it running.
typedef void (*form_command_handler)(modal_form *form, int id, Window control, void *context);

struct modal_form {
    x_session *session = nullptr;
    const x_font *font = nullptr;
    std::string caption;
    Window owner = 0;                // 0 when unowned
    Window window = 0;
    Window client = 0;               // the client area, which clips the controls
    int width = 0;                   // of the whole window, frame included
    int height = 0;
    bool framed = false;             // we draw frame and caption ourselves
    int client_x = 0;                // where the client area starts in the window
    int client_y = 0;
    std::vector<form_control> controls;
    int focus = -1;                  // index of the control with the keyboard focus
    form_colours colours{};
    GC gc = nullptr;
    XftDraw *frame_draw = nullptr;   // for the caption, when framed
    Window focus_before = 0;         // where the keyboard focus was, when we took it
    bool took_focus = false;
    bool close_box_pressed = false;
    bool ended = false;
    bool destroyed = false;          // the window went away under us
    form_command_handler on_command = nullptr;
    void *context = nullptr;
};

// The owner a handle names: the window, or 0 when the handle is null or
// names no window.
Window form_owner(const x_session *session, unsigned long handle);

// Where a point of a window's client area lies on the root, and a window's
// rectangle on the root. False when the window is gone.
bool point_on_root(const x_session *session, Window window, int x, int y, int *root_x, int *root_y);
bool window_on_root(const x_session *session, Window window, int *x, int *y, int *width, int *height);

// Decides whether we draw the frame and caption (when no window manager
// runs); form->session and font must be set.
void prepare_form(modal_form *form);
// The size of the whole window for a client area of this size.
void form_outer_size(const modal_form *form, int client_width, int client_height, int *width, int *height);

// Creates the window with its top-left corner at x, y on the root (moved
// inside the screen), and its controls; the initial focus is the default
// button, else the first tab stop. form->caption, owner, controls and
// on_command must be set. False when the window cannot be made.
bool create_form(modal_form *form, int x, int y, int client_width, int client_height);

// Shows the window, runs until the form ends or its window is destroyed.
void run_form(modal_form *form);
void end_form(modal_form *form);
void destroy_form(modal_form *form);
// Drops the events still queued for the form's windows.
void drop_form_events(modal_form *form);

// Drawing, for the form's own use.
void draw_form_frame(const modal_form *form);
void draw_form_control(const modal_form *form, const form_control *control);
// The height of the caption bar we draw.
int caption_bar_height(const x_font *font);
// The least client width that shows the whole caption.
int form_caption_width(const modal_form *form);
// Whether a point of the window lies on the close box we draw.
bool on_close_box(const modal_form *form, int x, int y);

// The control of an id, or nullptr.
form_control *find_form_control(modal_form *form, int id);

#endif
