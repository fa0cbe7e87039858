// Building classic dialog templates byte by byte, as a resource compiler
// lays them out, for tests of the code that reads them.
#ifndef SORVANE_TEST_TEMPLATE_BYTES_H
#define SORVANE_TEST_TEMPLATE_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> byte_string;

inline void put_word(byte_string *bytes, unsigned value)
{
    bytes->push_back(static_cast<unsigned char>(value & 0xFF));
    bytes->push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

inline void put_dword(byte_string *bytes, std::uint32_t value)
{
    put_word(bytes, value & 0xFFFF);
    put_word(bytes, value >> 16);
}

inline void put_short(byte_string *bytes, int value)
{
    put_word(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
}

// A NUL-terminated UTF-16 string.
inline void put_string(byte_string *bytes, const std::u16string &text)
{
    for (char16_t unit : text)
        put_word(bytes, unit);
    put_word(bytes, 0);
}

inline void put_ordinal(byte_string *bytes, unsigned number)
{
    put_word(bytes, 0xFFFF);
    put_word(bytes, number);
}

inline void align_to_dword(byte_string *bytes)
{
    while (bytes->size() % 4 != 0)
        bytes->push_back(0);
}

// The header up to the caption: style, extended style, item count, x, y,
// width, height, no menu, the default class.
inline void put_dialog_header(byte_string *bytes, std::uint32_t style, unsigned item_count, int x, int y, int width,
                              int height)
{
    put_dword(bytes, style);
    put_dword(bytes, 0);
    put_word(bytes, item_count);
    put_short(bytes, x);
    put_short(bytes, y);
    put_short(bytes, width);
    put_short(bytes, height);
    put_word(bytes, 0);
    put_word(bytes, 0);
}

// An item with a predefined class number, a text and no creation data.
inline void put_item(byte_string *bytes, std::uint32_t style, int x, int y, int width, int height, unsigned id,
                     unsigned class_number, const std::u16string &text)
{
    align_to_dword(bytes);
    put_dword(bytes, style);
    put_dword(bytes, 0);
    put_short(bytes, x);
    put_short(bytes, y);
    put_short(bytes, width);
    put_short(bytes, height);
    put_word(bytes, id);
    put_ordinal(bytes, class_number);
    put_string(bytes, text);
    put_word(bytes, 0);
}

// The settings dialog as the executable's resources hold it.
inline byte_string settings_dialog_bytes(void)
{
    byte_string bytes;
    put_dialog_header(&bytes, 0x90C800C0, 3, 6, 18, 160, 64);
    put_string(&bytes, u"Sorvane - v0.1 Screensaver Setup");
    put_word(&bytes, 8);
    put_string(&bytes, u"MS Shell Dlg");
    put_item(&bytes, 0x50010001, 100, 8, 50, 14, 1, 0x0080, u"Yes");
    put_item(&bytes, 0x50010000, 100, 28, 50, 14, 2, 0x0080, u"I Agree");
    put_item(&bytes, 0x50020000, 8, 8, 80, 80, 8, 0x0082,
             u"The Problem is :\nChoice .\nThis conveniently\nsolves the Problem\n,doesn't it ?");
    return bytes;
}

#endif
