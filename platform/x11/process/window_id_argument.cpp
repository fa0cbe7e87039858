#include "window_id_argument.h"

#include <climits>
#include <cstddef>

// Beyond this the value is out of range whatever its sign; growing no
// further keeps any number of digits from overflowing.
static const unsigned long long BEYOND_ANY_INT = static_cast<unsigned long long>(INT_MAX) + 2;

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static int digit_value(char c, int base)
{
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Where WinMain would read the letter.
static std::size_t letter_position(const std::string &command_line)
{
    return !command_line.empty() && (command_line[0] == '-' || command_line[0] == '/') ? 1 : 0;
}

// Where WinMain would start reading the id, or npos when it reads none.
static std::size_t id_position(const std::string &command_line)
{
    const std::size_t letter = letter_position(command_line);
    if (letter + 1 >= command_line.size())
        return std::string::npos;
    const char separator = command_line[letter + 1];
    return separator == ' ' || separator == ':' ? letter + 2 : std::string::npos;
}

// The preview draws in its window; the dialog and the notice belong to
// theirs but show without one. The full-screen saver's window only owns a
// message box it may never show, and other letters read none.
static bool letter_needs_its_window(char letter)
{
    return letter == 'p' || letter == 'P';
}

static bool letter_owns_by_its_window(char letter)
{
    return letter == 'c' || letter == 'C' || letter == 'a' || letter == 'A';
}

window_id_reading prepare_window_id(std::string *command_line, std::string *typed_id)
{
    const std::string &text = *command_line;
    std::size_t cursor = id_position(text);
    if (cursor == std::string::npos)
        return WINDOW_ID_READY;
    while (cursor < text.size() && is_blank(text[cursor]))
        cursor++;
    const std::size_t id_start = cursor;
    const bool negative = cursor < text.size() && text[cursor] == '-';
    if (cursor < text.size() && (text[cursor] == '-' || text[cursor] == '+'))
        cursor++;

    int base = 10;
    if (cursor + 2 < text.size() && text[cursor] == '0' && (text[cursor + 1] == 'x' || text[cursor + 1] == 'X') &&
        digit_value(text[cursor + 2], 16) >= 0) {
        base = 16;
        cursor += 2;
    }
    const std::size_t digits_start = cursor;
    unsigned long long magnitude = 0;
    while (cursor < text.size() && digit_value(text[cursor], base) >= 0) {
        const unsigned digit = static_cast<unsigned>(digit_value(text[cursor], base));
        if (magnitude < BEYOND_ANY_INT)
            magnitude = magnitude * static_cast<unsigned>(base) + digit;
        cursor++;
    }
    if (cursor == digits_start)
        return WINDOW_ID_READY;  // no number: WinMain reads 0, a null handle

    const unsigned long long largest = negative ? static_cast<unsigned long long>(INT_MAX) + 1 : INT_MAX;
    if (magnitude > largest) {
        const char letter = text[letter_position(text)];
        if (letter_needs_its_window(letter)) {
            *typed_id = text.substr(id_start, cursor - id_start);
            return WINDOW_ID_OUT_OF_RANGE;
        }
        const bool named = letter_owns_by_its_window(letter);
        if (named)
            *typed_id = text.substr(id_start, cursor - id_start);
        command_line->replace(id_start, cursor - id_start, 1, '0');
        return named ? WINDOW_ID_OUT_OF_RANGE_UNOWNED : WINDOW_ID_READY;
    }
    if (base == 16) {
        const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
        command_line->replace(id_start, cursor - id_start, std::to_string(value));
    }
    return WINDOW_ID_READY;
}
