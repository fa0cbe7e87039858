// Reading resources back in tests: the embedded ones through the Win32
// calls, and little-endian fields and UTF-16 text out of their bytes.
#ifndef SORVANE_TESTS_RESOURCE_BYTES_H
#define SORVANE_TESTS_RESOURCE_BYTES_H

#include <windows.h>

#include <cstddef>
#include <string>

struct resource_bytes {
    const unsigned char *data;
    std::size_t size;
};

// An embedded resource as FindResourceA, LoadResource, LockResource and
// SizeofResource give it; {nullptr, 0} if it is missing.
inline resource_bytes embedded_resource(LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(NULL, name, type);
    if (found == NULL)
        return {nullptr, 0};
    return {static_cast<const unsigned char *>(LockResource(LoadResource(NULL, found))),
            SizeofResource(NULL, found)};
}

inline unsigned word_at(const unsigned char *data, std::size_t offset)
{
    return data[offset] | static_cast<unsigned>(data[offset + 1]) << 8;
}

inline unsigned long dword_at(const unsigned char *data, std::size_t offset)
{
    return word_at(data, offset) | static_cast<unsigned long>(word_at(data, offset + 2)) << 16;
}

inline short short_at(const unsigned char *data, std::size_t offset)
{
    return static_cast<short>(word_at(data, offset));
}

// NUL-terminated UTF-16 text at *offset, within size bytes; *offset moves
// past the terminator. Code units above 0x7f come back as '?'; a missing
// terminator gives "<unterminated>".
inline std::string utf16_at(const unsigned char *data, std::size_t size, std::size_t *offset)
{
    std::string text;
    for (std::size_t at = *offset; at + 2 <= size; at += 2) {
        const unsigned unit = word_at(data, at);
        if (unit == 0) {
            *offset = at + 2;
            return text;
        }
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    *offset = size;
    return "<unterminated>";
}

inline std::size_t dword_aligned(std::size_t offset)
{
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

#endif
