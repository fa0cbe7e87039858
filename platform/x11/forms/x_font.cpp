/*
 * Opens a font through Xft and measures text with it. open_x_font fills the x_font that
 * x_text_width then reads, and close_x_font releases it and resets it to empty.
 */
#include "x_font.h"

#include <strings.h>

#include "dialog_look.h"
#include "font_config.h"

// The logical names Windows gives its dialog face.
static const char *family_for_face(const std::string &face_name)
{
    if (face_name.empty() || strcasecmp(face_name.c_str(), "MS Shell Dlg") == 0 ||
        strcasecmp(face_name.c_str(), "MS Shell Dlg 2") == 0)
        return DIALOG_FONT_FAMILY;
    return face_name.c_str();
}

bool open_x_font(const x_session *session, const std::string &face_name, int points, x_font *font)
{
    *font = x_font{};
    if (!use_read_only_font_config())
        return false;
    // The arguments are an untyped list ended by nullptr, so each value must have exactly the type
    // named before it; hence the cast of points to double.
    font->font = XftFontOpen(session->display, session->screen, XFT_FAMILY, XftTypeString,
                             family_for_face(face_name), XFT_SIZE, XftTypeDouble, static_cast<double>(points),
                             XFT_DPI, XftTypeDouble, DIALOG_FONT_DPI, nullptr);
    if (font->font == nullptr)
        return false;
    font->display = session->display;
    font->ascent = font->font->ascent;
    font->descent = font->font->descent;
    font->height = font->ascent + font->descent;
    // x_text_width reads font->font and font->display, so both must be set by now.
    font->base_units.char_width = average_char_width(x_text_width(DIALOG_UNIT_ALPHABET, font));
    font->base_units.char_height = font->height;
    // A unit of zero would shrink every size given in dialog units to nothing, so such a font
    // counts as a failure.
    if (font->base_units.char_width <= 0 || font->base_units.char_height <= 0) {
        close_x_font(font);
        return false;
    }
    return true;
}

void close_x_font(x_font *font)
{
    if (font->font != nullptr)
        XftFontClose(font->display, font->font);
    *font = x_font{};
}

int x_text_width(const std::string &text, const void *font)
{
    const x_font *opened = static_cast<const x_font *>(font);
    XGlyphInfo extents;
    XftTextExtentsUtf8(opened->display, opened->font, reinterpret_cast<const FcChar8 *>(text.data()),
                       static_cast<int>(text.size()), &extents);
    // xOff is the advance, not the inked width, so blanks at the end count too.
    return extents.xOff;
}
