/*
 * Decodes little-endian bytes into dialog_template fields in one forward pass.
 * parse_dialog_template checks the size once for the fixed header, then hands a single cursor to
 * the read helpers, which move it past what they consume. The calls must therefore follow the
 * order of the format: header, menu, class, caption, optional font, items. The helpers keep `at`
 * no greater than `size`, so `size - at` cannot wrap around, and the first failed variable-length
 * read ends the parse.
 */
#include "dialog_template.h"

namespace {

const std::size_t HEADER_SIZE = 18;  // style, ex_style, item count, x, y, cx, cy
const std::size_t ITEM_HEADER_SIZE = 18;  // style, ex_style, x, y, cx, cy, id
const std::uint32_t SET_FONT_STYLE = 0x40;  // DS_SETFONT

// A cursor over the template's bytes that fails, rather than reads on, at
// the end.
struct byte_reader {
    const unsigned char *data;
    std::size_t size;
    std::size_t at;
};

bool read_word(byte_reader *reader, std::uint16_t *value)
{
    if (reader->size - reader->at < 2)
        return false;
    *value = static_cast<std::uint16_t>(reader->data[reader->at] | reader->data[reader->at + 1] << 8);
    reader->at += 2;
    return true;
}

// Coordinates are signed: the word 0xFFFE goes through int16_t and comes out as -2, where plain
// widening would give 65534.
bool read_short(byte_reader *reader, int *value)
{
    std::uint16_t word = 0;
    if (!read_word(reader, &word))
        return false;
    *value = static_cast<std::int16_t>(word);
    return true;
}

bool read_dword(byte_reader *reader, std::uint32_t *value)
{
    std::uint16_t low = 0, high = 0;
    // The four-byte check comes first so that a failure leaves the cursor where it was, not half
    // way through the value.
    if (reader->size - reader->at < 4 || !read_word(reader, &low) || !read_word(reader, &high))
        return false;
    *value = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
    return true;
}

// Items start on a 4-byte boundary of the template.
bool align_to_dword(byte_reader *reader)
{
    // Rounds up relative to the template's start, not to the memory address: 45 becomes 48, and 48
    // stays 48.
    const std::size_t aligned = (reader->at + 3) & ~static_cast<std::size_t>(3);
    if (aligned > reader->size)
        return false;
    reader->at = aligned;
    return true;
}

void append_utf8(std::string *text, std::uint32_t code)
{
    // Shifts bind tighter than `|`, so U+20AC yields 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C: the bytes
    // E2 82 AC.
    if (code < 0x80) {
        *text += static_cast<char>(code);
    } else if (code < 0x800) {
        *text += static_cast<char>(0xC0 | code >> 6);
        *text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *text += static_cast<char>(0xE0 | code >> 12);
        *text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *text += static_cast<char>(0xF0 | code >> 18);
        *text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

const std::uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// A NUL-terminated UTF-16LE string, as UTF-8; a lone surrogate becomes U+FFFD.
bool read_string(byte_reader *reader, std::string *text)
{
    text->clear();
    std::uint32_t pending_high = 0;
    for (;;) {
        std::uint16_t unit = 0;
        if (!read_word(reader, &unit))
            return false;
        const bool is_low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (pending_high != 0) {
            if (is_low) {
                // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(text, 0x10000 + ((pending_high - 0xD800) << 10) + (unit - 0xDC00u));
                pending_high = 0;
                continue;
            }
            // The waiting high surrogate had no partner. The current unit is still handled below,
            // so a NUL here ends the string and another high surrogate starts waiting in its turn.
            append_utf8(text, REPLACEMENT_CHARACTER);
            pending_high = 0;
        }
        if (unit == 0)
            return true;
        if (unit >= 0xD800 && unit <= 0xDBFF)
            pending_high = unit;
        else
            append_utf8(text, is_low ? REPLACEMENT_CHARACTER : unit);
    }
}

// A field that is 0x0000 (none), 0xFFFF and a number, or a string.
bool read_name(byte_reader *reader, template_name *name)
{
    *name = template_name{};
    std::uint16_t first = 0;
    const std::size_t start = reader->at;
    if (!read_word(reader, &first))
        return false;
    if (first == 0)
        return true;
    if (first == 0xFFFF) {
        name->is_number = true;
        return read_word(reader, &name->number);
    }
    // The word was already the string's first character, so the cursor goes back for read_string
    // to read it again.
    reader->at = start;
    return read_string(reader, &name->text);
}

bool read_item(byte_reader *reader, dialog_item *item)
{
    if (!align_to_dword(reader) || reader->size - reader->at < ITEM_HEADER_SIZE)
        return false;
    // These results can go unchecked: the test above covered the 18 bytes the seven reads take, 4
    // + 4 + 4 * 2 + 2.
    read_dword(reader, &item->style);
    read_dword(reader, &item->ex_style);
    read_short(reader, &item->x);
    read_short(reader, &item->y);
    read_short(reader, &item->width);
    read_short(reader, &item->height);
    read_word(reader, &item->id);
    if (!read_name(reader, &item->window_class) || !read_name(reader, &item->text))
        return false;
    // The count of creation-data bytes that follow it.
    if (!read_word(reader, &item->creation_data_size) ||
        reader->size - reader->at < item->creation_data_size)
        return false;
    reader->at += item->creation_data_size;
    return true;
}

}  // namespace

bool parse_dialog_template(const unsigned char *data, std::size_t size, dialog_template *dialog)
{
    *dialog = dialog_template{};
    if (data == nullptr || size < HEADER_SIZE)
        return false;
    byte_reader reader{data, size, 0};
    // The extended form begins with version 1 and the signature 0xFFFF.
    std::uint16_t version = 0, signature = 0;
    // In the classic form these four bytes are the style, so they are only peeked at and the
    // cursor is reset afterwards.
    read_word(&reader, &version);
    read_word(&reader, &signature);
    if (version == 1 && signature == 0xFFFF)
        return false;
    reader.at = 0;

    std::uint16_t item_count = 0;
    read_dword(&reader, &dialog->style);
    read_dword(&reader, &dialog->ex_style);
    read_word(&reader, &item_count);
    read_short(&reader, &dialog->x);
    read_short(&reader, &dialog->y);
    read_short(&reader, &dialog->width);
    read_short(&reader, &dialog->height);
    if (!read_name(&reader, &dialog->menu) || !read_name(&reader, &dialog->window_class) ||
        !read_string(&reader, &dialog->caption))
        return false;
    if (dialog->style & SET_FONT_STYLE) {
        std::uint16_t points = 0;
        if (!read_word(&reader, &points) || !read_string(&reader, &dialog->face_name))
            return false;
        dialog->has_font = true;
        dialog->point_size = points;
    }
    // Each item takes at least its header, so a count beyond what the bytes
    // could hold fails here before anything is reserved for it.
    if (item_count > (size - reader.at) / ITEM_HEADER_SIZE)
        return false;
    // With 100 bytes left, at most 5 items pass the check above. If an item then fails, the vector
    // keeps its full length, with the items after it at their defaults.
    dialog->items.resize(item_count);
    for (dialog_item &item : dialog->items)
        if (!read_item(&reader, &item))
            return false;
    return true;
}
