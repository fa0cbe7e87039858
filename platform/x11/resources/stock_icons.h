// The system's own icons and cursors, as LoadIconA and LoadCursorA give them
// with no module.
#ifndef SORVANE_PLATFORM_STOCK_ICONS_H
#define SORVANE_PLATFORM_STOCK_ICONS_H

#include <windows.h>

bool is_arrow_cursor(HCURSOR cursor);

#endif
