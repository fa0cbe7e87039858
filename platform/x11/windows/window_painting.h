// The paint cycle: invalidated and exposed parts of a window gather into one
// update area, which the message loop turns into a single WM_PAINT once
// nothing else is waiting, and BeginPaint hands out and clears.
#ifndef SORVANE_PLATFORM_WINDOW_PAINTING_H
#define SORVANE_PLATFORM_WINDOW_PAINTING_H

#include <windows.h>

#include "window_records.h"

// Adds `rect` (null: the whole client area) to what needs painting.
void invalidate_window(window_record *record, const RECT *rect, bool erase);

// A window that needs painting, or null.
window_record *window_needing_paint(void);

#endif
