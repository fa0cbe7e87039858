/*
 * Keeps the window timers in a fixed table and works out which is due. SetTimer fills a slot
 * through add_timer; take_due_timer turns the soonest due one into a WM_TIMER message and moves
 * its due time on, and time_to_next_timer gives the wait until then. No clock is read in these
 * two, so a caller can use one `now` for both.
 */
#include "window_timers.h"

#include <ctime>

#include "window_records.h"

#define NS_PER_MS 1000000LL

struct window_timer {
    HWND window;  // null while the slot is free
    UINT_PTR id;
    TIMERPROC procedure;
    std::int64_t start;
    std::int64_t interval;
    std::int64_t due;
};

static window_timer timers[MAX_TIMERS];

std::int64_t monotonic_now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened to 64 bits before the multiplication, so the product is not cut to a
    // narrower type.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 * NS_PER_MS + now.tv_nsec;
}

static window_timer *find_timer(HWND window, UINT_PTR id)
{
    for (window_timer &timer : timers)
        if (timer.window == window && timer.id == id)
            return &timer;
    return nullptr;
}

static window_timer *free_timer(void)
{
    for (window_timer &timer : timers)
        if (timer.window == NULL)
            return &timer;
    return nullptr;
}

bool add_timer(HWND window, UINT_PTR id, UINT interval_ms, TIMERPROC procedure, std::int64_t now)
{
    // A timer with the same window and id is reused, so a restart succeeds even when the table is
    // full.
    window_timer *timer = find_timer(window, id);
    if (timer == nullptr)
        timer = free_timer();
    if (timer == nullptr)
        return false;
    if (interval_ms < TIMER_MINIMUM_MS)
        interval_ms = TIMER_MINIMUM_MS;
    timer->window = window;
    timer->id = id;
    timer->procedure = procedure;
    timer->start = now;
    timer->interval = static_cast<std::int64_t>(interval_ms) * NS_PER_MS;
    timer->due = now + timer->interval;
    return true;
}

bool remove_timer(HWND window, UINT_PTR id)
{
    window_timer *timer = find_timer(window, id);
    if (timer == nullptr)
        return false;
    *timer = window_timer{};
    return true;
}

void remove_window_timers(HWND window)
{
    for (window_timer &timer : timers)
        if (timer.window == window)
            timer = window_timer{};
}

static window_timer *soonest_timer(void)
{
    window_timer *soonest = nullptr;
    // On equal due times the lower slot wins, as only a strictly earlier one replaces it.
    for (window_timer &timer : timers)
        if (timer.window != NULL && (soonest == nullptr || timer.due < soonest->due))
            soonest = &timer;
    return soonest;
}

bool take_due_timer(std::int64_t now, MSG *message)
{
    window_timer *timer = soonest_timer();
    if (timer == nullptr || timer->due > now)
        return false;
    message->hwnd = timer->window;
    message->message = WM_TIMER;
    message->wParam = timer->id;
    message->lParam = reinterpret_cast<LPARAM>(timer->procedure);
    message->time = static_cast<DWORD>(now / NS_PER_MS);
    message->pt = POINT{0, 0};
    // Counted from the start, not from `now`: with start 0, interval 10 ms and now 35 ms, 3 ticks
    // have passed and the next is due at 40 ms. The interval is at least TIMER_MINIMUM_MS, so the
    // division is never by zero.
    const std::int64_t ticks_passed = (now - timer->start) / timer->interval;
    timer->due = timer->start + (ticks_passed + 1) * timer->interval;
    return true;
}

std::int64_t time_to_next_timer(std::int64_t now)
{
    const window_timer *timer = soonest_timer();
    if (timer == nullptr)
        return -1;
    return timer->due > now ? timer->due - now : 0;
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC timer_proc)
{
    // Only timers of our own windows: the loop has no thread timers.
    if (find_window(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!add_timer(window, id, elapse_ms, timer_proc, monotonic_now())) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return id != 0 ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    // Free slots have a null window, so a null one is refused before it can match them.
    if (window == NULL || !remove_timer(window, id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
