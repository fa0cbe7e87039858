// The classic dialog template (a DLGTEMPLATE header and its DLGITEMTEMPLATE
// items) read from a resource's bytes into plain fields. The extended form
// is not read.
#ifndef SORVANE_PLATFORM_DIALOG_TEMPLATE_H
#define SORVANE_PLATFORM_DIALOG_TEMPLATE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Predefined control classes, as a template names them by number.
const std::uint16_t BUTTON_CLASS = 0x0080;
const std::uint16_t EDIT_CLASS = 0x0081;
const std::uint16_t STATIC_CLASS = 0x0082;

// A field that holds a number or a string. Neither (is_number false, text
// empty) stands for "none" where the field may be empty.
struct template_name {
    bool is_number = false;
    std::uint16_t number = 0;
    std::string text;  // UTF-8
};

struct dialog_item {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    int x = 0;  // dialog units, from the dialog's client origin
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint16_t id = 0;
    template_name window_class;
    template_name text;
    std::uint16_t creation_data_size = 0;
};

struct dialog_template {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    int x = 0;  // dialog units
    int y = 0;
    int width = 0;
    int height = 0;
    template_name menu;
    template_name window_class;
    std::string caption;  // UTF-8
    bool has_font = false;  // DS_SETFONT
    int point_size = 0;
    std::string face_name;
    std::vector<dialog_item> items;
};

// True when `data` holds a whole classic template within `size` bytes;
// false, with `dialog` holding only what was read before the fault, for anything short, truncated or in
// the extended form. Never reads past `size`.
bool parse_dialog_template(const unsigned char *data, std::size_t size, dialog_template *dialog);

#endif
