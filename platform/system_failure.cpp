// Allegro 4.4 returns from a failed start without a word; say why on standard
// error. On X11 the usual cause is a display that cannot be opened.
#include "../shell/system_failure.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

void report_system_failure(void)
{
    const char *display_name = std::getenv("DISPLAY");
    if (display_name == nullptr || *display_name == 0) {
        std::fprintf(stderr, "sorvane: cannot start: no X display (DISPLAY is not set)\n");
        return;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "sorvane: cannot start: cannot open the X display \"%s\"\n", display_name);
        return;
    }
    XCloseDisplay(display);
    std::fprintf(stderr, "sorvane: cannot start Allegro: %s\n",
                 allegro_error[0] != 0 ? allegro_error : "no system driver");
}
