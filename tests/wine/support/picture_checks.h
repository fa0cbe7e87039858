// What the saver's pictures should look like in a screenshot: the rain in
// the shades of its ramp, and a notice in pure red on black.
#ifndef SORVANE_WINE_PICTURE_CHECKS_H
#define SORVANE_WINE_PICTURE_CHECKS_H

#include "e2e_support.h"

struct rain_census {
    int lit = 0;        // non-black pixels
    int off_ramp = 0;   // lit pixels that are no shade of green
    int brightest = 0;  // pale green-white pixels, near the feet of the columns
};
rain_census count_rain(const rgb_image &image, int left, int top, int width, int height);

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
