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

void report_lock_failure(void)
{
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) {
        report_failure("cannot start: not enough memory for the single-instance lock");
        return;
    }
    std::fprintf(stderr, "sorvane: cannot start: no private place for the single-instance lock: %s\n",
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
