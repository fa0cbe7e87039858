/*
 * Escapes a string into a fixed buffer in two passes: the first adds up the full escaped length,
 * the second writes the pieces that fit. Both use written_as, so measure and output agree.
 */
#include "printable_text.h"

#include <cstdio>
#include <cstring>

// The byte as it is written: itself, or \xNN (4 bytes at most).
static std::size_t written_as(unsigned char byte, char piece[5])
{
    if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"') {
        piece[0] = static_cast<char>(byte);
        piece[1] = 0;
        return 1;
    }
    std::snprintf(piece, 5, "\\x%02X", byte);
    return 4;
}

void printable_text(const char *value, char *out, std::size_t size)
{
    if (value == nullptr)
        value = "(null)";
    static const char ellipsis[] = "...";
    char piece[5];
    std::size_t whole = 0;
    for (const char *cursor = value; *cursor != 0; cursor++)
        whole += written_as(static_cast<unsigned char>(*cursor), piece);
    // The terminator needs a byte, so a length equal to size is already cut: "abcdefgh" with size
    // 8 leaves room for 4 and gives "abcd...".
    const bool cut = whole >= size;
    const std::size_t room = size - 1 - (cut ? sizeof ellipsis - 1 : 0);
    std::size_t used = 0;
    for (const char *cursor = value; *cursor != 0; cursor++) {
        const std::size_t length = written_as(static_cast<unsigned char>(*cursor), piece);
        // Stops before a piece that does not fit whole, so an escape is never split.
        if (used + length > room)
            break;
        std::memcpy(out + used, piece, length);
        used += length;
    }
    if (cut) {
        std::memcpy(out + used, ellipsis, sizeof ellipsis - 1);
        used += sizeof ellipsis - 1;
    }
    out[used] = 0;
}
