#include "printable_text.h"

#include <cstdio>
#include <cstring>

void printable_text(const char *value, char *out, std::size_t size)
{
    if (value == nullptr)
        value = "(null)";
    static const char ellipsis[] = "...";
    std::size_t used = 0;
    for (const char *cursor = value; *cursor != 0; cursor++) {
        const unsigned char byte = static_cast<unsigned char>(*cursor);
        char piece[5];
        if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"')
            piece[0] = static_cast<char>(byte), piece[1] = 0;
        else
            std::snprintf(piece, sizeof piece, "\\x%02X", byte);
        const std::size_t length = std::strlen(piece);
        // Room for this piece, and for the ellipsis should more follow.
        const bool last = cursor[1] == 0;
        if (used + length + (last ? 0 : sizeof ellipsis - 1) >= size) {
            if (last && used + length < size) {
                std::memcpy(out + used, piece, length);
                used += length;
            } else {
                std::memcpy(out + used, ellipsis, sizeof ellipsis - 1);
                used += sizeof ellipsis - 1;
            }
            break;
        }
        std::memcpy(out + used, piece, length);
        used += length;
    }
    out[used] = 0;
}
