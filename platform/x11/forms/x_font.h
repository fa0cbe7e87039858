// The dialog font through Xft: opening it by face name and size, its
// metrics, the dialog base units it gives, and text widths.
#ifndef SORVANE_PLATFORM_X_FONT_H
#define SORVANE_PLATFORM_X_FONT_H

#include <X11/Xft/Xft.h>

#include <string>

#include "dialog_units.h"
#include "x_session.h"

struct x_font {
    XftFont *font = nullptr;
    Display *display = nullptr;
    int ascent = 0;
    int descent = 0;
    int height = 0;  // ascent + descent: the pitch of lines of text
    dialog_base_units base_units{0, 0};
};

// Opens the face a template names (the dialog face for "MS Shell Dlg" or an
// empty name) at `points` points. False when no font can be had.
bool open_x_font(const x_session *session, const std::string &face_name, int points, x_font *font);
void close_x_font(x_font *font);

// The width in pixels of UTF-8 text; the context is the x_font. Its shape
// fits text_lines.h.
int x_text_width(const std::string &text, const void *font);

#endif
