// The rain drawn into memory, for the presenters that show it without
// Allegro's system driver (the display hack, the Wayland run): the
// full-screen run's 640 by 480 frame of 16-bit pixels, red in the top 5 bits,
// which the shared rain code draws into (back_buffer) and a presenter scales.
#ifndef SORVANE_RAIN_PICTURE_H
#define SORVANE_RAIN_PICTURE_H

#include <cstdint>

#include "picture_fit.h"

// Makes the frame; false when there is no memory for it.
bool make_rain_picture(void);

// Sets the rain up for the picture's width, as the full-screen mode's
// 640 pixels would; a missing font is reported and its notice drawn instead.
void set_up_rain_picture(void);

// The frame's rows, for the scaler.
void rain_picture_rows(const std::uint16_t *rows[PICTURE_HEIGHT]);

void end_rain_picture(void);

#endif
