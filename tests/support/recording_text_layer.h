// A text layer that draws nothing and records what the rain asks of it, with
// switches for the failures the rain must survive.
#ifndef SORVANE_TEST_RECORDING_TEXT_LAYER_H
#define SORVANE_TEST_RECORDING_TEXT_LAYER_H

#include <alfont.h>

#include <string>
#include <vector>

struct text_call {
    std::string text;
    int x;
    int y;
    int color;
};

struct text_layer_record {
    int init_result = ALFONT_OK;  // what alfont_init returns
    bool font_loads = true;       // whether alfont_load_font finds the font

    int init_calls = 0;
    int exit_calls = 0;
    int destroy_calls = 0;
    std::vector<std::string> loaded_files;
    std::vector<int> text_modes;
    std::vector<int> font_sizes;
    std::vector<text_call> drawn;
};

extern text_layer_record text_layer;

void reset_text_layer_record(void);

#endif
