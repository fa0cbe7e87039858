/* Preloaded into the saver by a test: Allegro's shutdown never finishes, as
   when one of its threads is stuck inside Xlib. */
#include <unistd.h>

void remove_mouse(void)
{
    for (;;)
        pause();
}
