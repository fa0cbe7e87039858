// An icon resource as XPM text, the form in which Allegro's X11 port takes
// its window icon. Covers what the saver's icon is: 32 by 32 pixels, 8 bits
// a pixel through a colour table, uncompressed. Each pixel is written as the
// two hex digits of its colour index; only the colours the pixels use are
// listed.
#ifndef SORVANE_PLATFORM_ICON_XPM_H
#define SORVANE_PLATFORM_ICON_XPM_H

#include <windows.h>

#include <cstddef>

constexpr int ICON_XPM_SIZE = 32;
constexpr int ICON_XPM_MAX_COLOURS = 256;

// The XPM lines live in the struct itself: nothing to free.
struct icon_xpm {
    char values[32];                        // "32 32 <colours> 2"
    char colours[ICON_XPM_MAX_COLOURS][16]; // "<index> c #RRGGBB"
    char rows[ICON_XPM_SIZE][2 * ICON_XPM_SIZE + 1];
    const char *lines[1 + ICON_XPM_MAX_COLOURS + ICON_XPM_SIZE];
    int line_count;
};

// The image id of an icon group's entry of the given size; false if the
// group is malformed or has no such entry.
bool icon_group_image_id(const unsigned char *group, std::size_t size, int width, int height, WORD *image_id);

// Decodes an icon image: bitmap header (height counting the mask too), colour
// table, picture bottom row first, AND mask. False for any other form or a
// short buffer.
bool decode_icon_xpm(const unsigned char *image, std::size_t size, icon_xpm *xpm);

// Finds icon group `name` among the executable's resources and decodes its
// 32 by 32 image.
bool load_icon_xpm(LPCSTR name, icon_xpm *xpm);

#endif
