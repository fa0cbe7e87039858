// Allegro 4.4 returns from a failed start without a word; say why on standard
// error. On X11 the usual cause is a display that cannot be opened.
#include "../../../shell/system_failure.h"

#include <allegro.h>
#include <windows.h>

#include <cstdio>

#include <X11/Xlib.h>

#include "named_mutex.h"
#include "x_display.h"

void report_failure(const char *message)
{
    std::fprintf(stderr, "sorvane: %s\n", message);
}

void report_lock_failure(const char *message)
{
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
        std::fprintf(stderr, "sorvane: %s: not enough memory for the single-instance lock\n", message);
    else
        std::fprintf(stderr, "sorvane: %s: no private place for the single-instance lock: %s\n", message,
                     lock_place_failure());
}

void report_system_failure(void)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        report_display_unavailable();
        return;
    }
    XCloseDisplay(display);
    std::fprintf(stderr, "sorvane: cannot start Allegro: %s\n",
                 allegro_error[0] != 0 ? allegro_error : "no system driver");
}
