// The fixed rain frames that render_frames draws and the tests' copy of the
// saver shows (its rain laid out from a fixed table and never stepped), and
// whether a screenshot shows them where they belong, pixel for pixel.
#ifndef SORVANE_FIXED_FRAMES_H
#define SORVANE_FIXED_FRAMES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e_support.h"

// The copy of the saver whose every frame is the fixed frame of the table
// named by SORVANE_FIXED_COLUMNS ("screen" unless "edges").
std::string fixed_rain_path(void);

// The 640 by 480 frame of a table ("screen" or "edges"), 5-6-5 pixels.
const std::vector<std::uint16_t> &reference_frame(const std::string &table);

// Whether `image` shows the frame scaled to each of `places` (nearest
// neighbour: the frame pixel under each pixel's centre) and is black
// everywhere else. On a 16-bit screen the colours are compared in the
// screen's bits; on a colour-mapped 8-bit one to its levels (`image` taken
// through the colour map the saver installed).
::testing::AssertionResult shows_frames(const rgb_image &image, const std::vector<std::uint16_t> &frame,
                                        const std::vector<screen_rect> &places, int depth);

#endif
