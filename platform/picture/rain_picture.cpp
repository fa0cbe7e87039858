#include "rain_picture.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "../../rain/rain_columns.h"
#include "../../rain/rain_frame.h"
#include "../../shell/system_failure.h"

bool make_rain_picture(void)
{
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    set_color_depth(16);
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    back_buffer = create_bitmap(PICTURE_WIDTH, PICTURE_HEIGHT);
    return back_buffer != nullptr;
}

// The rain lays its columns out across the screen's width; no mode is set
// here, so the set-up is shown a screen of the picture's size.
void set_up_rain_picture(void)
{
    GFX_DRIVER picture_screen{};
    picture_screen.w = PICTURE_WIDTH;
    picture_screen.h = PICTURE_HEIGHT;
    gfx_driver = &picture_screen;
    rain_setup();
    gfx_driver = nullptr;
    if (text_state == TEXT_FONT_MISSING)
        report_font_missing(font_file, NOTICE_FONT_MISSING);
}

void rain_picture_rows(const std::uint16_t *rows[PICTURE_HEIGHT])
{
    for (int row = 0; row < PICTURE_HEIGHT; row++)
        rows[row] = reinterpret_cast<const std::uint16_t *>(back_buffer->line[row]);
}

void end_rain_picture(void)
{
    rain_shutdown();
    destroy_bitmap(back_buffer);
    back_buffer = nullptr;
}
