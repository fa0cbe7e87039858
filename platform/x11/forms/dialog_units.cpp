/*
 * Converts by multiplying first and dividing once, so each value is rounded a single time; the
 * three public functions differ only in their ratio.
 */
#include "dialog_units.h"

#include <cstdint>

// number * numerator / denominator in 64 bits, the halves rounded away from zero.
static int scale_rounded(int number, int numerator, int denominator)
{
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = denominator / 2;
    // 7 units at a char_width of 6 give (42 + 2) / 4 = 11, and -7 units give -11.
    const std::int64_t rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

int average_char_width(int alphabet_width)
{
    return scale_rounded(alphabet_width, 1, 52);
}

int dialog_x_to_pixels(int units, dialog_base_units base)
{
    return scale_rounded(units, base.char_width, 4);
}

int dialog_y_to_pixels(int units, dialog_base_units base)
{
    return scale_rounded(units, base.char_height, 8);
}
