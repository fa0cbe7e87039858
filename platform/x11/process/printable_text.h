// A value from the environment as messages quote it: a terminal shown the
// message must not act on escape sequences or other control bytes in it.
#ifndef SORVANE_PRINTABLE_TEXT_H
#define SORVANE_PRINTABLE_TEXT_H

#include <cstddef>

// `value` with every byte outside printable ASCII, the backslash and the
// double quote written as \xNN, cut with "..." where it does not fit in
// `size` bytes (at least 8); null reads as "(null)".
void printable_text(const char *value, char *out, std::size_t size);

#endif
