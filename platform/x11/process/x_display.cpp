#include "x_display.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib-xcb.h>
#include <unistd.h>

#include "../../../shell/system_failure.h"
#include "printable_text.h"

static Display *display = nullptr;
static bool trapping = false;
static int trapped_error = 0;
static XErrorHandler earlier_error_handler = nullptr;
static std::atomic<bool> display_lost{false};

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

// The server went away, or the connection to it broke: nothing can be shown
// any more. Xlib calls this for any connection of the process, ours or
// Allegro's, on whichever thread met the break, and would exit() on return;
// exit() would run Allegro's exit handler, which waits for Allegro's input
// thread while that thread may itself be stuck on the broken connection. So
// end at once, without exit handlers: the kernel frees the lock and the dead
// server has no display left to restore. The first thread here says why; any
// other waits for the end.
// A connection that broke for want of memory on our side says so.
static int on_x_io_error(Display *failed_display)
{
    if (!display_lost.exchange(true)) {
        static const char lost[] = "sorvane: " DISPLAY_LOST_MESSAGE "\n";
        static const char no_memory[] = "sorvane: not enough memory for the connection to the X display\n";
        const bool out_of_memory =
            xcb_connection_has_error(XGetXCBConnection(failed_display)) == XCB_CONN_CLOSED_MEM_INSUFFICIENT;
        const ssize_t written = out_of_memory ? write(STDERR_FILENO, no_memory, sizeof no_memory - 1)
                                              : write(STDERR_FILENO, lost, sizeof lost - 1);
        (void)written;
        _exit(255);
    }
    for (;;)
        pause();
}

void catch_lost_display(void)
{
    XSetIOErrorHandler(on_x_io_error);
    // A server that goes away must reach the handler, not end the process
    // with SIGPIPE on the next write.
    std::signal(SIGPIPE, SIG_IGN);
}

static char wayland_unavailable[256] = "";

void note_wayland_unavailable(const char *why)
{
    std::snprintf(wayland_unavailable, sizeof wayland_unavailable, "%s", why);
}

void report_display_unavailable(void)
{
    if (wayland_unavailable[0] != 0)
        std::fprintf(stderr, "sorvane: the Wayland run cannot start: %s\n", wayland_unavailable);
    const char *display_name = std::getenv("DISPLAY");
    if (display_name == nullptr || *display_name == 0) {
        report_failure("cannot start: no X display (DISPLAY is not set)");
        return;
    }
    char printable[160];
    printable_text(display_name, printable, sizeof printable);
    char message[256];
    std::snprintf(message, sizeof message, "cannot start: cannot open the X display \"%s\"", printable);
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
