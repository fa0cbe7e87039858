// What the saver's pictures should look like in a screenshot: the rain in
// the shades of its ramp, and a notice in pure red on black.
#ifndef SORVANE_WINE_PICTURE_CHECKS_H
#define SORVANE_WINE_PICTURE_CHECKS_H

#include "e2e_support.h"

// The rain's census, count_rain, is the Linux tests' own (e2e_support.h).

// Where the pure red pixels of a rectangle are, and how many pixels are
// neither that red nor black.
struct notice_census {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int red = 0;
    int other = 0;
};
notice_census count_notice(const rgb_image &image, int left, int top, int width, int height);

#endif
