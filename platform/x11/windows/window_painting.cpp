/*
 * Tracks what part of each window needs repainting, as one rectangle and two flags in its record.
 * invalidate_window grows the rectangle, window_needing_paint finds a window with work pending,
 * and BeginPaint hands the area out and clears the flags. Until BeginPaint runs, the window keeps
 * being reported as needing paint.
 */
#include "window_painting.h"

#include <algorithm>

void invalidate_window(window_record *record, const RECT *rect, bool erase)
{
    // A null rect means the whole client area; a given one is clipped to it, and ignored if
    // nothing remains.
    RECT area = {0, 0, record->width, record->height};
    if (rect != NULL) {
        area.left = std::max(area.left, rect->left);
        area.top = std::max(area.top, rect->top);
        area.right = std::min(area.right, rect->right);
        area.bottom = std::min(area.bottom, rect->bottom);
        if (area.left >= area.right || area.top >= area.bottom)
            return;
    }
    if (!record->needs_paint) {
        record->update = area;
    } else {
        // One bounding box is kept, so it may cover untouched space: 0,0-10,10 joined with
        // 20,20-30,30 becomes 0,0-30,30.
        record->update.left = std::min(record->update.left, area.left);
        record->update.top = std::min(record->update.top, area.top);
        record->update.right = std::max(record->update.right, area.right);
        record->update.bottom = std::max(record->update.bottom, area.bottom);
    }
    record->needs_paint = true;
    record->needs_erase = record->needs_erase || erase;
}

window_record *window_needing_paint(void)
{
    for (int index = 0; index < MAX_WINDOWS; index++) {
        window_record *record = window_record_at(index);
        if (record->handle != NULL && record->needs_paint)
            return record;
    }
    return nullptr;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    window_record *record = find_window(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    invalidate_window(record, rect, erase != FALSE);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window)
{
    window_record *record = find_window(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (record->needs_paint)
        send_to_window(record, WM_PAINT, 0, 0);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    window_record *record = find_window(window);
    if (record == nullptr || paint == NULL) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = &record->surface;
    // With nothing pending, rcPaint stays the empty rectangle set above.
    if (record->needs_paint)
        paint->rcPaint = record->update;
    const bool erase = record->needs_erase;
    // Cleared before WM_ERASEBKGND is sent, so an invalidation made by its handler stays pending
    // instead of being lost.
    record->needs_paint = false;
    record->needs_erase = false;
    // The window procedure erases, or says it did not.
    if (erase)
        paint->fErase = send_to_window(record, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint)
{
    (void)paint;
    // Nothing to release: the device context is the record's own surface, and BeginPaint has
    // already validated the window.
    return find_window(window) != nullptr ? TRUE : FALSE;
}
