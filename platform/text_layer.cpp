// TrueType text on Allegro bitmaps. (Being built: no font loads yet.)
#include <alfont.h>

static int background_mode = 0;

int alfont_init(void) { return ALFONT_OK; }
void alfont_exit(void) {}
// Null is the load failure alfont.h describes, and it comes back even after alfont_init has
// reported success.
ALFONT_FONT *alfont_load_font(const char *filepath) { (void)filepath; return nullptr; }
void alfont_destroy_font(ALFONT_FONT *face_font) { (void)face_font; }
int alfont_text_mode(int mode)
{
    // The mode is kept although nothing is drawn with it, so a caller can still save and restore
    // it; the first call returns 0.
    const int previous = background_mode;
    background_mode = mode;
    return previous;
}
int alfont_set_font_size(ALFONT_FONT *face_font, int height) { (void)face_font; (void)height; return ALFONT_ERROR; }
int alfont_get_font_height(ALFONT_FONT *face_font) { (void)face_font; return 0; }
void alfont_textout_aa(BITMAP *bmp, ALFONT_FONT *face_font, const char *s, int x, int y, int color)
{
    (void)bmp; (void)face_font; (void)s; (void)x; (void)y; (void)color;
}
