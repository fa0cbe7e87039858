#include "pixel_colours.h"

#include <climits>

void frame_components(std::uint16_t pixel, int *red, int *green, int *blue)
{
    const int red5 = pixel >> 11;
    const int green6 = (pixel >> 5) & 0x3F;
    const int blue5 = pixel & 0x1F;
    *red = red5 << 3 | red5 >> 2;
    *green = green6 << 2 | green6 >> 4;
    *blue = blue5 << 3 | blue5 >> 2;
}

// An 8-bit component in a mask of any width: its top bits, or repeated
// when the mask is wider than 8 bits.
static std::uint32_t in_mask(int component, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        shift++;
    int width = 0;
    while (mask >> (shift + width) & 1)
        width++;
    unsigned long value = static_cast<unsigned long>(component);
    if (width <= 8)
        value >>= 8 - width;
    else
        value = value << (width - 8) | value >> (16 - width);
    return static_cast<std::uint32_t>(value << shift & mask);
}

void fill_masked_colours(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth,
                         std::uint32_t *table)
{
    const std::uint32_t unused =
        depth == 32 ? ~static_cast<std::uint32_t>(red_mask | green_mask | blue_mask) : 0;
    for (int pixel = 0; pixel < FRAME_COLOUR_COUNT; pixel++) {
        int red, green, blue;
        frame_components(static_cast<std::uint16_t>(pixel), &red, &green, &blue);
        table[pixel] = in_mask(red, red_mask) | in_mask(green, green_mask) | in_mask(blue, blue_mask) | unused;
    }
}

// A colour map's cube: few levels of red and blue, more of green, the
// rain's own colour.
#define CUBE_RED 4
#define CUBE_GREEN 8
#define CUBE_BLUE 4
#define MAX_MAP_SIZE 256

// Green, the rain's colour, to the nearest level; red and blue, weaker in
// every shade of it, to the level below, so that a shade of green never
// turns into a grey or a blue.
static int nearest_level(int component, int levels)
{
    return (component * (levels - 1) + 127) / 255;
}

static int level_below(int component, int levels)
{
    return component * (levels - 1) / 255;
}

static unsigned long nearest_in_map(const XColor *map, int size, const XColor &wanted)
{
    long best_distance = LONG_MAX;
    unsigned long best = 0;
    for (int index = 0; index < size; index++) {
        const long red = (map[index].red >> 8) - (wanted.red >> 8);
        const long green = (map[index].green >> 8) - (wanted.green >> 8);
        const long blue = (map[index].blue >> 8) - (wanted.blue >> 8);
        const long distance = red * red + green * green + blue * blue;
        if (distance < best_distance) {
            best_distance = distance;
            best = map[index].pixel;
        }
    }
    return best;
}

static void fill_mapped_colours(Display *display, const XWindowAttributes &window, std::uint32_t *table)
{
    int map_size = window.visual->map_entries;
    if (map_size > MAX_MAP_SIZE)
        map_size = MAX_MAP_SIZE;
    XColor map[MAX_MAP_SIZE];
    for (int index = 0; index < map_size; index++)
        map[index].pixel = static_cast<unsigned long>(index);
    XQueryColors(display, window.colormap, map, map_size);

    unsigned long cube[CUBE_RED][CUBE_GREEN][CUBE_BLUE];
    for (int red = 0; red < CUBE_RED; red++)
        for (int green = 0; green < CUBE_GREEN; green++)
            for (int blue = 0; blue < CUBE_BLUE; blue++) {
                XColor colour;
                colour.red = static_cast<unsigned short>(red * 65535 / (CUBE_RED - 1));
                colour.green = static_cast<unsigned short>(green * 65535 / (CUBE_GREEN - 1));
                colour.blue = static_cast<unsigned short>(blue * 65535 / (CUBE_BLUE - 1));
                colour.flags = DoRed | DoGreen | DoBlue;
                cube[red][green][blue] = XAllocColor(display, window.colormap, &colour)
                                             ? colour.pixel
                                             : nearest_in_map(map, map_size, colour);
            }
    for (int pixel = 0; pixel < FRAME_COLOUR_COUNT; pixel++) {
        int red, green, blue;
        frame_components(static_cast<std::uint16_t>(pixel), &red, &green, &blue);
        table[pixel] = static_cast<std::uint32_t>(
            cube[level_below(red, CUBE_RED)][nearest_level(green, CUBE_GREEN)][level_below(blue, CUBE_BLUE)]);
    }
}

void fill_window_colours(Display *display, const XWindowAttributes &window, std::uint32_t *table)
{
    const int visual_class = window.visual->c_class;
    if (visual_class == TrueColor || visual_class == DirectColor)
        fill_masked_colours(window.visual->red_mask, window.visual->green_mask, window.visual->blue_mask,
                            window.depth, table);
    else
        fill_mapped_colours(display, window, table);
}
