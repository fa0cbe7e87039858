// Window timers, as the message loop delivers them: one WM_TIMER at a time
// per timer, due at start + n * interval, so that ticks do not drift; ticks
// missed while the process could not run are dropped, not delivered as a
// burst. Times are nanoseconds of the monotonic clock.
#ifndef SORVANE_PLATFORM_WINDOW_TIMERS_H
#define SORVANE_PLATFORM_WINDOW_TIMERS_H

#include <windows.h>

#include <cstdint>

#define MAX_TIMERS 16
// Win32 raises shorter intervals to this.
#define TIMER_MINIMUM_MS 10

std::int64_t monotonic_now(void);

// Starts, or restarts, the timer `id` of `window` at `now`. False when the
// table is full.
bool add_timer(HWND window, UINT_PTR id, UINT interval_ms, TIMERPROC procedure, std::int64_t now);
bool remove_timer(HWND window, UINT_PTR id);
void remove_window_timers(HWND window);

// The WM_TIMER of the timer due soonest, if one is due at `now`; its next
// due time is the first tick after `now`.
bool take_due_timer(std::int64_t now, MSG *message);

// How long until a timer is due: 0 when one is due, -1 with no timers.
std::int64_t time_to_next_timer(std::int64_t now);

#endif
