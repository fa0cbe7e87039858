#include "pixel_colours.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "x_display.h"

// The index into one component's map under `mask` that a DirectColor pixel holds.
static unsigned long cell_of(unsigned long pixel, unsigned long mask)
{
    return (pixel & mask) >> mask_shift(mask);
}

static unsigned long nearest_cell(const std::vector<XColor> &map, unsigned short XColor::*component,
                                  unsigned long mask, unsigned short wanted)
{
    const unsigned long cells = (mask >> mask_shift(mask)) + 1;
    long best_distance = LONG_MAX;
    unsigned long best = 0;
    for (unsigned long cell = 0; cell < cells && cell < map.size(); cell++) {
        const long distance = std::abs(static_cast<long>(map[cell].*component) - static_cast<long>(wanted));
        if (distance < best_distance) {
            best_distance = distance;
            best = cell;
        }
    }
    return best;
}

// Every cell of each component's map, read through the pixels that hold
// the same index in all three.
static std::vector<XColor> read_direct_map(Display *display, const XWindowAttributes &window)
{
    const Visual *visual = window.visual;
    std::vector<XColor> map(static_cast<std::size_t>(std::max(visual->map_entries, 0)), XColor{});
    for (std::size_t cell = 0; cell < map.size(); cell++)
        map[cell].pixel = cell_in_mask(cell, visual->red_mask) | cell_in_mask(cell, visual->green_mask) |
                          cell_in_mask(cell, visual->blue_mask);
    begin_x_error_trap();
    XQueryColors(display, window.colormap, map.data(), static_cast<int>(map.size()));
    if (end_x_error_trap() != 0)
        map.assign(map.size(), XColor{});
    return map;
}

// Each level of each component, as the frame widens it, in a read-only cell
// of the window's colour map: such cells are shared with every client that
// asks for the same value, no other client's colours change, and the server
// frees them when we disconnect. A level that finds no free cell takes the
// cell nearest to it.
static void allocate_direct_cells(Display *display, const XWindowAttributes &window, direct_cells *cells)
{
    const Visual *visual = window.visual;
    std::vector<XColor> map;
    for (int level = 0; level < FRAME_GREEN_LEVELS; level++) {
        const int red_level = std::min(level, FRAME_RED_LEVELS - 1);
        const int blue_level = std::min(level, FRAME_BLUE_LEVELS - 1);
        int red, green, blue;
        frame_components(static_cast<std::uint16_t>(red_level << 11 | level << 5 | blue_level), &red, &green,
                         &blue);
        XColor colour{};
        colour.red = static_cast<unsigned short>(red * 257);
        colour.green = static_cast<unsigned short>(green * 257);
        colour.blue = static_cast<unsigned short>(blue * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        begin_x_error_trap();
        const Status allocated = XAllocColor(display, window.colormap, &colour);
        const bool failed = end_x_error_trap() != 0 || allocated == 0;
        if (!failed) {
            cells->red[red_level] = cell_of(colour.pixel, visual->red_mask);
            cells->green[level] = cell_of(colour.pixel, visual->green_mask);
            cells->blue[blue_level] = cell_of(colour.pixel, visual->blue_mask);
            continue;
        }
        if (map.empty())
            map = read_direct_map(display, window);
        cells->red[red_level] = nearest_cell(map, &XColor::red, visual->red_mask, colour.red);
        cells->green[level] = nearest_cell(map, &XColor::green, visual->green_mask, colour.green);
        cells->blue[blue_level] = nearest_cell(map, &XColor::blue, visual->blue_mask, colour.blue);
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
    const Visual *visual = window.visual;
    if (visual->c_class == TrueColor) {
        fill_masked_colours(visual->red_mask, visual->green_mask, visual->blue_mask, window.depth, table);
    } else if (visual->c_class == DirectColor) {
        direct_cells cells;
        allocate_direct_cells(display, window, &cells);
        fill_direct_colours(cells, visual->red_mask, visual->green_mask, visual->blue_mask, window.depth, table);
    } else {
        fill_mapped_colours(display, window, table);
    }
}
