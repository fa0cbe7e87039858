/*
 * Turns the picture's fit in buffer pixels into logical pixels, refusing any fit that does not
 * divide evenly.
 */
#include "compositor_scaling.h"

bool compositor_can_scale(int buffer_width, int buffer_height, int scale, picture_place *logical_place)
{
    if (scale < 1)
        scale = 1;
    const picture_place place = fit_picture(buffer_width, buffer_height);
    const int blocks = place.width / PICTURE_WIDTH;
    const bool whole_scale =
        blocks >= 1 && place.width == blocks * PICTURE_WIDTH && place.height == blocks * PICTURE_HEIGHT;
    // A 1280 by 960 place at 320, 60 has blocks 2; at scale 2 it becomes 640 by 480 at 160, 30.
    if (!whole_scale || place.left % scale != 0 || place.top % scale != 0 || place.width % scale != 0 ||
        place.height % scale != 0)
        return false;
    *logical_place = picture_place{place.left / scale, place.top / scale, place.width / scale, place.height / scale};
    return true;
}
