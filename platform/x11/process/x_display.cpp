#include "x_display.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "../../../shell/system_failure.h"

static Display *display = nullptr;
static bool trapping = false;
static int trapped_error = 0;
static XErrorHandler earlier_error_handler = nullptr;
static XIOErrorHandler earlier_io_error_handler = nullptr;

// Errors on our connection are never printed. Inside a trap the first one is
// kept for the caller. Outside a trap an error comes from a request on a
// window that has just gone (a paint racing the host's destruction, say, or
// an owner id that names no window); its DestroyNotify follows, or the
// caller has checked the window already, so the error itself is dropped.
// Errors on another connection of the process (Allegro's) go to the handler
// that was there before.
static int on_x_error(Display *failed_display, XErrorEvent *error)
{
    if (failed_display != display && earlier_error_handler != nullptr)
        return earlier_error_handler(failed_display, error);
    if (trapping && trapped_error == 0)
        trapped_error = error->error_code;
    return 0;
}

// The server went away: nothing can be shown any more. Xlib would exit
// on return; end the run ourselves with our own word and code.
static int on_x_io_error(Display *failed_display)
{
    if (failed_display != display && earlier_io_error_handler != nullptr)
        return earlier_io_error_handler(failed_display);
    report_failure("lost the connection to the X display");
    std::exit(255);
}

void report_display_unavailable(void)
{
    const char *display_name = std::getenv("DISPLAY");
    if (display_name == nullptr || *display_name == 0) {
        report_failure("cannot start: no X display (DISPLAY is not set)");
        return;
    }
    char message[512];
    std::snprintf(message, sizeof message, "cannot start: cannot open the X display \"%s\"", display_name);
    report_failure(message);
}

Display *x_open_display(void)
{
    if (display != nullptr)
        return display;
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    earlier_error_handler = XSetErrorHandler(on_x_error);
    earlier_io_error_handler = XSetIOErrorHandler(on_x_io_error);
    // A server that goes away must reach the IO error handler, not end the
    // process with SIGPIPE on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    return display;
}

Display *x_display(void)
{
    if (x_open_display() == nullptr) {
        report_display_unavailable();
        std::exit(1);
    }
    return display;
}

Display *x_display_if_open(void)
{
    return display;
}

void begin_x_error_trap(void)
{
    trapping = true;
    trapped_error = 0;
}

int end_x_error_trap(void)
{
    XSync(x_display(), False);
    trapping = false;
    return trapped_error;
}

bool plausible_x_id(unsigned long id)
{
    return id != 0 && (id >> 29) == 0;
}
