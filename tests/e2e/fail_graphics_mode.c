/* Linked into a copy of the saver with -Wl,--wrap=set_gfx_mode: the saver's
   own requests for a graphics mode come here and fail, as on a display where
   no driver can set one, and each is written to standard error for the test
   to read. A link-time wrap, unlike a preloaded library, also holds when
   Allegro is linked statically. Going back to text mode still works. */
#include <stdio.h>

#include <allegro.h>

int __real_set_gfx_mode(int card, int w, int h, int v_w, int v_h);
int __wrap_set_gfx_mode(int card, int w, int h, int v_w, int v_h);

int __wrap_set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    if (card == GFX_TEXT)
        return __real_set_gfx_mode(card, w, h, v_w, v_h);
    fprintf(stderr, "set_gfx_mode %d %d %d %d %d\n", card, w, h, v_w, v_h);
    return -1;
}
