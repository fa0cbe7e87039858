/*
 * Fits the picture to a window and maps shown pixels back to picture pixels, in whole numbers
 * throughout. The aspect test cross-multiplies instead of dividing, and a division rounds down, so
 * the fitted place does not exceed the window.
 */
#include "picture_fit.h"

#include <algorithm>

picture_place fit_picture(int window_width, int window_height)
{
    picture_place place;
    // The largest picture of the frame's aspect that fits.
    if (window_width * PICTURE_HEIGHT <= window_height * PICTURE_WIDTH) {
        place.width = window_width;
        place.height = window_width * PICTURE_HEIGHT / PICTURE_WIDTH;
    } else {
        place.height = window_height;
        place.width = window_height * PICTURE_WIDTH / PICTURE_HEIGHT;
    }
    if (window_width >= PICTURE_WIDTH && window_height >= PICTURE_HEIGHT) {
        const int scale = std::min(window_width / PICTURE_WIDTH, window_height / PICTURE_HEIGHT);
        const long long whole_area = 1LL * PICTURE_WIDTH * scale * PICTURE_HEIGHT * scale;
        // At 1366 by 768 the fitted place is 1024 by 768 (786432 pixels) and scale 1 gives 307200,
        // less than half, so the fitted one stays. At 1920 by 1080, scale 2 gives 1228800 of
        // 1555200 and is taken.
        if (2 * whole_area >= 1LL * place.width * place.height) {
            place.width = PICTURE_WIDTH * scale;
            place.height = PICTURE_HEIGHT * scale;
        }
    }
    // A window 1 pixel wide gives a height of 480 / 640 = 0; picture_pixel_under divides by the
    // place's size.
    place.width = std::max(place.width, 1);
    place.height = std::max(place.height, 1);
    place.left = (window_width - place.width) / 2;
    place.top = (window_height - place.height) / 2;
    return place;
}

bool same_area(const picture_place &one, const picture_place &other)
{
    return one.left == other.left && one.top == other.top && one.width == other.width && one.height == other.height;
}

picture_place common_area(const picture_place &one, const picture_place &other)
{
    const int left = std::max(one.left, other.left);
    const int top = std::max(one.top, other.top);
    const int right = std::min(one.left + one.width, other.left + other.width);
    const int bottom = std::min(one.top + one.height, other.top + other.height);
    picture_place common;
    // Areas that only touch have right equal to left, and count as having nothing in common.
    if (right > left && bottom > top) {
        common.left = left;
        common.top = top;
        common.width = right - left;
        common.height = bottom - top;
    }
    return common;
}

int picture_pixel_under(int place_pixel, int place_size, int picture_size)
{
    // Centre of the place's pixel, (place_pixel + 1/2), times the ratio of sizes.
    return static_cast<int>((2LL * place_pixel + 1) * picture_size / (2LL * place_size));
}
