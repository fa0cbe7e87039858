// Times how long a running program takes to exit after an event: a typed
// key or a mouse move (put into the X server on $DISPLAY through XTest, as a
// keyboard or a mouse would), or SIGTERM.
//   exit_latency <pid> key|mouse|term
// prints the milliseconds from the event's sending to the process's end;
// exits 1 on bad arguments or when it cannot watch the process or reach the
// display, 2 when the process is still there after 5 seconds.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int EXIT_WAIT_MS = 5000;

using clock_type = std::chrono::steady_clock;

// A descriptor that becomes readable when the process ends, whoever its
// parent is.
int watch_process(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Sends the event; the clock starts just before it leaves for the server.
bool send_event(const char *kind, pid_t pid, clock_type::time_point *sent)
{
    if (std::strcmp(kind, "term") == 0) {
        *sent = clock_type::now();
        return kill(pid, SIGTERM) == 0;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "exit_latency: cannot open the display\n");
        return false;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "exit_latency: the X server has no XTest\n");
        XCloseDisplay(display);
        return false;
    }
    if (std::strcmp(kind, "key") == 0) {
        const KeyCode key = XKeysymToKeycode(display, XK_a);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
    } else {
        XTestFakeRelativeMotionEvent(display, 7, 5, CurrentTime);
    }
    *sent = clock_type::now();
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "key") != 0 && std::strcmp(argv[2], "mouse") != 0 &&
                      std::strcmp(argv[2], "term") != 0)) {
        std::fprintf(stderr, "usage: exit_latency <pid> key|mouse|term\n");
        return 1;
    }
    const pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
    const int process = pid > 0 ? watch_process(pid) : -1;
    if (process < 0) {
        std::fprintf(stderr, "exit_latency: no process %s to watch\n", argv[1]);
        return 1;
    }
    clock_type::time_point sent;
    if (!send_event(argv[2], pid, &sent))
        return 1;
    pollfd ended = {process, POLLIN, 0};
    if (poll(&ended, 1, EXIT_WAIT_MS) != 1) {
        std::fprintf(stderr, "exit_latency: process %d still runs after %d ms\n", pid, EXIT_WAIT_MS);
        return 2;
    }
    const double elapsed = std::chrono::duration<double, std::milli>(clock_type::now() - sent).count();
    std::printf("%.1f\n", elapsed);
    close(process);
    return 0;
}
