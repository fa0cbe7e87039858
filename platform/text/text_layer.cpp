// Starting and stopping the text layer, and loading and releasing fonts.
#include <new>

#include "text_layer_font.h"

static FT_Library library = nullptr;
// Counts the starts of the library, so that a font outliving the library it
// came from is known and its freed face is never touched.
static unsigned library_generation = 0;

int alfont_init(void)
{
    if (library != nullptr)
        return ALFONT_OK;
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return ALFONT_ERROR;
    }
    library_generation++;
    return ALFONT_OK;
}

void alfont_exit(void)
{
    if (library == nullptr)
        return;
    FT_Done_FreeType(library);
    library = nullptr;
}

bool text_face_alive(const ALFONT_FONT *face_font)
{
    return library != nullptr && face_font->generation == library_generation;
}

ALFONT_FONT *alfont_load_font(const char *filepath)
{
    if (library == nullptr || filepath == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, filepath, 0, &face) != 0)
        return nullptr;

    ALFONT_FONT *face_font = new (std::nothrow) ALFONT_FONT{};
    if (face_font == nullptr) {
        FT_Done_Face(face);
        return nullptr;
    }
    face_font->face = face;
    face_font->generation = library_generation;
    if (!size_loaded_font(face_font)) {
        alfont_destroy_font(face_font);
        return nullptr;
    }
    return face_font;
}

void alfont_destroy_font(ALFONT_FONT *face_font)
{
    if (face_font == nullptr)
        return;
    if (text_face_alive(face_font))
        FT_Done_Face(face_font->face);
    delete face_font;
}

int alfont_get_font_height(ALFONT_FONT *face_font)
{
    return face_font != nullptr ? face_font->height : 0;
}
