// GDI's stock objects, as far as our windows use them: the black brush, a
// handle of its own that window classes may name as their background.
#include <windows.h>

static int black_brush;

HGDIOBJ WINAPI GetStockObject(int object)
{
    if (object != BLACK_BRUSH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return &black_brush;
}
