/*
 * Keeps the program's windows in a static array in which a null handle marks a free slot. Handles
 * and X ids turn into each other by a plain cast, so no second table is needed. Slots never move,
 * but a pointer kept past end_window may later lead to another window's record.
 */
#include "window_records.h"

#include <cstdint>

#include "window_timers.h"

static window_record windows[MAX_WINDOWS];

window_record *find_window(HWND window)
{
    // Free slots hold a null handle, so a null lookup would otherwise return one of them.
    if (window == NULL)
        return nullptr;
    for (window_record &record : windows)
        if (record.handle == window)
            return &record;
    return nullptr;
}

window_record *free_window_record(void)
{
    for (window_record &record : windows)
        if (record.handle == NULL)
            return &record;
    return nullptr;
}

window_record *window_record_at(int index)
{
    return &windows[index];
}

void clear_window_record(window_record *record)
{
    *record = window_record{};
}

Window x_window_of(HWND window)
{
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(window));
}

HWND window_of_x(Window id)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}

LRESULT send_to_window(window_record *record, UINT message, WPARAM wparam, LPARAM lparam)
{
    return record->procedure(record->handle, message, wparam, lparam);
}

void end_window(window_record *record)
{
    if (record->destroying)
        return;
    // Set before WM_DESTROY goes out: if the procedure ends the same window again, the nested call
    // returns at once.
    record->destroying = true;
    const HWND window = record->handle;
    send_to_window(record, WM_DESTROY, 0, 0);
    remove_window_timers(window);
    free_paint_surface(&record->surface);
    clear_window_record(record);
}
