/*
 * Separates the pure red pixels of a screenshot's rectangle from black and from other colours, and
 * finds the box around the red ones.
 */
#include "picture_checks.h"

#include <algorithm>

notice_census count_notice(const rgb_image &image, int left, int top, int width, int height)
{
    // Without a red pixel the box stays inverted, its right and bottom at -1.
    notice_census census;
    for (int y = top; y < top + height; y++)
        for (int x = left; x < left + width; x++) {
            const rgb colour = pixel_at(image, x, y);
            if (colour.red == 255 && colour.green == 0 && colour.blue == 0) {
                census.red++;
                census.left = std::min(census.left, x);
                census.right = std::max(census.right, x);
                census.top = std::min(census.top, y);
                census.bottom = std::max(census.bottom, y);
            } else if (colour.red != 0 || colour.green != 0 || colour.blue != 0) {
                census.other++;
            }
        }
    return census;
}
