/*
 * Defines the alfont calls so that they draw nothing: each one notes its use in the shared
 * text_layer, whose switches decide whether init and font loading succeed.
 */
#include "recording_text_layer.h"

text_layer_record text_layer;

struct ALFONT_FONT {
    int height;
};

// Not part of text_layer, so a height set in one test outlasts reset_text_layer_record.
static ALFONT_FONT the_font{8};

void reset_text_layer_record(void)
{
    text_layer = text_layer_record();
}

int alfont_init(void)
{
    text_layer.init_calls++;
    return text_layer.init_result;
}

void alfont_exit(void)
{
    text_layer.exit_calls++;
}

ALFONT_FONT *alfont_load_font(const char *filepath)
{
    // Recorded before the switch is read, so failed loads are listed too.
    text_layer.loaded_files.push_back(filepath);
    return text_layer.font_loads ? &the_font : nullptr;
}

void alfont_destroy_font(ALFONT_FONT *face_font)
{
    (void)face_font;
    text_layer.destroy_calls++;
}

int alfont_text_mode(int mode)
{
    text_layer.text_modes.push_back(mode);
    return 0;
}

int alfont_set_font_size(ALFONT_FONT *face_font, int height)
{
    face_font->height = height;
    text_layer.font_sizes.push_back(height);
    return ALFONT_OK;
}

int alfont_get_font_height(ALFONT_FONT *face_font)
{
    return face_font->height;
}

void alfont_textout_aa(BITMAP *bmp, ALFONT_FONT *face_font, const char *s, int x, int y, int color)
{
    (void)bmp;
    (void)face_font;
    // text_call's std::string copies s, so the caller may reuse its buffer.
    text_layer.drawn.push_back({s, x, y, color});
}
