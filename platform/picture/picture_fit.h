// Where the 640 by 480 picture goes in a window of any size (or on a
// monitor): centred, black around it. It is shown at the largest whole-number
// scale that fits, so that every frame pixel becomes the same square of
// window pixels - unless that scale leaves the picture less than half the
// size it could have (640 by 480 on a 1024 by 1280 portrait monitor or a
// 1366 by 768 laptop screen: a quarter of it), where the picture fills the
// window's width or height instead, each frame pixel a block of whole window
// pixels (runs of the two whole numbers around the scale: no blur, no new
// colours). A window smaller than the picture gets it scaled down the same
// way. The aspect is always kept.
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

bool same_area(const picture_place &one, const picture_place &other);

// The picture's pixel shown at `place_pixel` of `place_size` pixels along an
// axis where the picture has `picture_size`: the one under that pixel's
// centre (nearest neighbour).
int picture_pixel_under(int place_pixel, int place_size, int picture_size);

#endif
