/*
 * Prepares the text layer, font, columns and colours, then paints frames into back_buffer.
 * rain_setup records how far it got in text_state, which rain_draw uses to choose between columns
 * and a notice, and rain_shutdown to decide what to release. preview_mode skips the text layer
 * altogether, so it must have the same value at set-up and shutdown.
 */
#include "rain_frame.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "rain_columns.h"

char font_file[FONT_FILE_SIZE] = "mrs2.ttf";
std::int32_t font_height = 8;

std::int32_t text_state = TEXT_READY;
ALFONT_FONT *rain_font = nullptr;
int notice_color = 0;
int shade_ramp[SHADE_COUNT];
char glyph_string[2] = "$";
int preview_mode = 0;
BITMAP *back_buffer = nullptr;

void shade_components(int index, int *red, int *green, int *blue)
{
    // Index 0 gives j = 255 and the colour 96, 254, 175; index 255 gives j = 0 and black. Red and
    // blue fall with the square of j, while green also has a linear part and so stays visible
    // longer.
    const int j = SHADE_COUNT - 1 - index;
    const double square = static_cast<double>(j) * j;
    *red = static_cast<int>(0.38 * square / 255.0);
    *green = static_cast<int>(0.99 * square / 255.0 + 2 * j) / 3;
    *blue = static_cast<int>(0.69 * square / 255.0);
}

static void enter_windows_directory(void)
{
    // Where WINDIR is unset or cannot be entered the font is looked for here.
    const char *windows_directory = std::getenv("WINDIR");
    if (windows_directory != nullptr) {
        const int entered = chdir(windows_directory);
        (void)entered;
    }
}

static void lay_out_columns(void)
{
    // A screen 640 wide with font height 8 gets 640 / 9 = 71 columns.
    column_count = SCREEN_W / (font_height + 1);
    if (column_count > MAX_COLUMNS)
        column_count = MAX_COLUMNS;
    // Must come before the resets below, which pick glyphs modulo this length.
    glyph_set_length = static_cast<std::int32_t>(std::strlen(GLYPH_SET));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (std::int32_t index = 0; index < column_count; index++)
        reset_column(index);
}

static void fill_shade_ramp(void)
{
    for (int index = 0; index < SHADE_COUNT; index++) {
        int red, green, blue;
        shade_components(index, &red, &green, &blue);
        // makecol packs for the current colour depth, so the ramp is only good for the graphics
        // mode it was made in.
        shade_ramp[index] = makecol(red, green, blue);
    }
}

void rain_setup(void)
{
    text_state = TEXT_READY;
    notice_color = makecol(255, 0, 0);
    // Allegro's own text is drawn with no background: notices pass -1 as
    // their background colour (what text_mode(-1) set in older Allegros).
    if (preview_mode)
        return;

    if (alfont_init() != ALFONT_OK) {
        text_state = TEXT_LAYER_ERROR;
        return;
    }
    enter_windows_directory();
    rain_font = alfont_load_font(font_file);
    if (rain_font == nullptr) {
        text_state = TEXT_FONT_MISSING;
        return;
    }
    alfont_text_mode(-1);
    alfont_set_font_size(rain_font, font_height);

    lay_out_columns();
    fill_shade_ramp();
}

static void draw_notice(const char *notice)
{
    textout_centre_ex(back_buffer, font, notice, back_buffer->w / 2, back_buffer->h / 2, notice_color, -1);
}

static void draw_columns(void)
{
    const std::int32_t pitch = font_height + 1;

    for (std::int32_t index = 0; index < column_count; index++) {
        const rain_column &column = columns[index];
        std::int32_t cursor = column.y;
        for (std::int32_t k = column.length - 1; k >= 0; k--) {
            // Only the first character changes; the second stays the terminator.
            glyph_string[0] = column.glyphs[k];
            // Stretches the ramp over the column whatever its length: with 50 glyphs, k = 0 gives
            // shade 0, k = 24 gives 124 and k = 49 gives 255, black. Lengths start at
            // MIN_COLUMN_LENGTH, so the divisor is not zero.
            const int color = shade_ramp[(k * (SHADE_COUNT - 1)) / (column.length - 1)];
            alfont_textout_aa(back_buffer, rain_font, glyph_string, column.x, cursor, color);
            cursor += pitch;
        }
    }
}

void rain_draw(void)
{
    clear_bitmap(back_buffer);
    if (text_state == TEXT_LAYER_ERROR)
        draw_notice(NOTICE_LAYER_ERROR);
    else if (text_state == TEXT_FONT_MISSING)
        draw_notice(NOTICE_FONT_MISSING);
    else if (preview_mode)
        draw_notice(NOTICE_PREVIEW);
    else
        draw_columns();
}

void rain_shutdown(void)
{
    if (!preview_mode) {
        if (rain_font != nullptr) {
            alfont_destroy_font(rain_font);
            rain_font = nullptr;
        }
        // After a failed alfont_init there is nothing to stop, but a missing font leaves the layer
        // running. The font goes first, while the layer still exists.
        if (text_state != TEXT_LAYER_ERROR)
            alfont_exit();
    }
    text_state = TEXT_READY;
}
