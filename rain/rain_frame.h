// Setting up the rain and drawing its frames: the text layer and the rain
// font, the shade ramp, and the frame or the red notice that replaces it.
#ifndef SORVANE_RAIN_FRAME_H
#define SORVANE_RAIN_FRAME_H

#include <allegro.h>

#include <cstdint>

#include <alfont.h>

#define TEXT_READY 0
#define TEXT_LAYER_ERROR 1
#define TEXT_FONT_MISSING 2

#define SHADE_COUNT 256
#define FONT_FILE_SIZE 256

extern char font_file[FONT_FILE_SIZE];
extern std::int32_t font_height;

extern std::int32_t text_state;
extern ALFONT_FONT *rain_font;
extern int notice_color;
extern int shade_ramp[SHADE_COUNT];
extern char glyph_string[2];

// Set by the preview around its set-up and each paint.
extern int preview_mode;

// The bitmap every frame is drawn into; made and destroyed by the run.
extern BITMAP *back_buffer;

#define NOTICE_LAYER_ERROR "Alfont Error"
#define NOTICE_FONT_MISSING "Font Not Found"
#define NOTICE_PREVIEW "No GDI Preview"

// Starts the text layer, loads the font from the Windows directory, lays out
// the columns and makes the shade ramp. Needs the graphics mode (it reads
// SCREEN_W), except in the preview.
void rain_setup(void);

// Draws one whole frame, or the notice of the current state, into back_buffer.
void rain_draw(void);

// Releases the font and stops the text layer, as far as they were started.
void rain_shutdown(void);

// The shade ramp's colour components for ramp index `index` (0 brightest,
// 255 black), before makecol.
void shade_components(int index, int *red, int *green, int *blue);

#endif
