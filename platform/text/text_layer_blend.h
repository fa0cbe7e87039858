// Allegro 4's translucent blending, as its trans blenders work out a pixel
// after set_trans_blender(0, 0, 0, alpha): the text layer uses the glyph's
// coverage as alpha. Written out here so that a whole glyph blends without a
// call per pixel; the unit tests hold the results to Allegro's own.
#ifndef SORVANE_PLATFORM_TEXT_LAYER_BLEND_H
#define SORVANE_PLATFORM_TEXT_LAYER_BLEND_H

#include <cstdint>

// 15 and 16 bits: the pixel is spread over a 32-bit word so that green
// sits apart from red and blue, and all three mix in one multiplication
// with a weight of 0..32.
const std::uint32_t SPREAD_MASK_15 = 0x03E07C1Fu;
const std::uint32_t SPREAD_MASK_16 = 0x07E0F81Fu;

inline std::uint32_t trans_level_16(std::uint32_t coverage) { return (coverage + 1) >> 3; }

inline std::uint32_t spread_pixel(std::uint32_t pixel, std::uint32_t mask)
{
    return ((pixel & 0xFFFFu) | (pixel << 16)) & mask;
}

// `spread_color` is spread_pixel(color, mask); the unsigned wrap-around of
// the difference is what Allegro's own arithmetic does, and the mask cuts it.
inline std::uint32_t blend_spread(std::uint32_t spread_color, std::uint32_t pixel, std::uint32_t level,
                                  std::uint32_t mask)
{
    const std::uint32_t spread = spread_pixel(pixel, mask);
    const std::uint32_t mixed = ((((spread_color - spread) * level) >> 5) + spread) & mask;
    return (mixed & 0xFFFFu) | (mixed >> 16);
}

// 24 and 32 bits: red with blue, then green, each with a weight of 0..256.
// The red and blue sum adds the whole destination pixel, carries included,
// before it is masked, as Allegro does.
inline std::uint32_t trans_weight_24(std::uint32_t coverage) { return coverage ? coverage + 1 : 0; }

inline std::uint32_t blend_24(std::uint32_t color, std::uint32_t pixel, std::uint32_t weight)
{
    const std::uint32_t red_blue = ((((color & 0xFF00FFu) - (pixel & 0xFF00FFu)) * weight) >> 8) + pixel;
    const std::uint32_t green = ((((color & 0xFF00u) - (pixel & 0xFF00u)) * weight) >> 8) + (pixel & 0xFF00u);
    return (red_blue & 0xFF00FFu) | (green & 0xFF00u);
}

// 8 bits: Allegro blends palette colours through a colour map, which the
// text layer does not have, so a pixel takes the colour when the glyph
// covers at least half of it and is left otherwise.
const std::uint32_t SOLID_COVERAGE_8 = 128;

#endif
