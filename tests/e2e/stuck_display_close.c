/* Linked into a copy of the saver with -Wl,--wrap=XCloseDisplay: Allegro's
   shutdown at exit closes its connection to the display last, and here that
   call never returns, as when one of its threads is stuck inside Xlib. The
   program's own code closes a display only to report a failure, which the
   test does not make. */
#include <unistd.h>

#include <X11/Xlib.h>

int __wrap_XCloseDisplay(Display *display);

int __wrap_XCloseDisplay(Display *display)
{
    (void)display;
    for (;;)
        pause();
}
