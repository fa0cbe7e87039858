// The thread's message loop: what GetMessageA waits for and the order it
// hands messages out in, as Win32 does: the quit message, then what X
// reports (exposure, destruction), then one WM_PAINT, then WM_TIMER. Our
// windows all live on the thread that runs the loop.
#include <windows.h>

#include <X11/Xlib.h>
#include <poll.h>

#include "window_painting.h"
#include "window_records.h"
#include "window_timers.h"
#include "x_display.h"

#define NS_PER_MS 1000000LL

static bool quit_posted = false;
static int quit_code = 0;

void WINAPI PostQuitMessage(int exit_code)
{
    quit_posted = true;
    quit_code = exit_code;
}

// Exposure adds to the window's update area; destruction, by us or with the
// host, arrives as WM_DESTROY, sent straight to the window procedure.
static void handle_x_event(const XEvent &event)
{
    switch (event.type) {
    case Expose: {
        window_record *record = find_window(window_of_x(event.xexpose.window));
        if (record == nullptr)
            return;
        const RECT area = {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                           event.xexpose.y + event.xexpose.height};
        invalidate_window(record, &area, true);
        return;
    }
    case DestroyNotify: {
        window_record *record = find_window(window_of_x(event.xdestroywindow.window));
        if (record != nullptr)
            end_window(record);
        return;
    }
    default:
        return;
    }
}

// Handles every X event that has arrived; true if there was one.
static bool handle_x_events(Display *display)
{
    bool handled = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle_x_event(event);
        handled = true;
    }
    return handled;
}

// Sleeps until X has something for us or the next timer is due.
static void wait_for_work(Display *display, std::int64_t wait_ns)
{
    int timeout_ms = -1;
    if (wait_ns >= 0)
        timeout_ms = static_cast<int>((wait_ns + NS_PER_MS - 1) / NS_PER_MS);
    // XPending sends what we drew and picks up events already read.
    if (display != nullptr && XPending(display) > 0)
        return;
    struct pollfd watched = {display != nullptr ? ConnectionNumber(display) : -1, POLLIN, 0};
    // EINTR and the rest: the caller looks again.
    (void)poll(&watched, 1, timeout_ms);
}

static void fill_message(MSG *message, HWND window, UINT number, WPARAM wparam, LPARAM lparam)
{
    message->hwnd = window;
    message->message = number;
    message->wParam = wparam;
    message->lParam = lparam;
    message->time = static_cast<DWORD>(monotonic_now() / NS_PER_MS);
    message->pt = POINT{0, 0};
}

// The next message, in the order above; when none is there, waits for one
// or, when told not to wait, says so.
static bool take_message(LPMSG message, bool wait)
{
    for (;;) {
        if (quit_posted) {
            quit_posted = false;
            fill_message(message, NULL, WM_QUIT, static_cast<WPARAM>(quit_code), 0);
            return true;
        }
        Display *display = x_display_if_open();
        if (display != nullptr && handle_x_events(display))
            continue;
        window_record *to_paint = window_needing_paint();
        if (to_paint != nullptr) {
            fill_message(message, to_paint->handle, WM_PAINT, 0, 0);
            return true;
        }
        const std::int64_t now = monotonic_now();
        if (take_due_timer(now, message))
            return true;
        if (!wait)
            return false;
        wait_for_work(display, time_to_next_timer(now));
    }
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filter_min, UINT filter_max)
{
    // Every message of the thread; filters are not offered.
    if (message == NULL || window != NULL || filter_min != 0 || filter_max != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    take_message(message, true);
    return message->message != WM_QUIT;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filter_min, UINT filter_max, UINT remove)
{
    // Every message of the thread, taken out of the queue; filters and
    // looking without taking are not offered.
    if (message == NULL || window != NULL || filter_min != 0 || filter_max != 0 || remove != PM_REMOVE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return take_message(message, false);
}

BOOL WINAPI TranslateMessage(const MSG *message)
{
    // No keyboard messages come through this loop, so none to translate.
    (void)message;
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *message)
{
    if (message == NULL)
        return 0;
    if (message->message == WM_TIMER && message->lParam != 0) {
        const TIMERPROC procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    window_record *record = find_window(message->hwnd);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return send_to_window(record, message->message, message->wParam, message->lParam);
}
