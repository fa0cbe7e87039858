// Where the 640 by 480 picture goes in a window of any size: at the largest
// whole-number scale that fits, centred, so that every glyph pixel becomes
// the same square of window pixels; in a window smaller than the picture,
// scaled down to fit with its aspect kept. The rest of the window is black.
// The picture is fitted to the whole window even where the screen shows only
// part of it; only that part is drawn.
#ifndef SORVANE_PICTURE_FIT_H
#define SORVANE_PICTURE_FIT_H

#define PICTURE_WIDTH 640
#define PICTURE_HEIGHT 480

// An area of a window, in its pixels: where the picture goes, or the part of
// the window that can be seen.
struct picture_place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

picture_place fit_picture(int window_width, int window_height);

// The area that two areas have in common; 0 by 0 when none.
picture_place common_area(const picture_place &one, const picture_place &other);

// The picture's pixel shown at `place_pixel` of `place_size` pixels along an
// axis where the picture has `picture_size`: the one under that pixel's
// centre (nearest neighbour).
int picture_pixel_under(int place_pixel, int place_size, int picture_size);

#endif
