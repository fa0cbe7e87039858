#include "stock_icons.h"

// Handles only: a child window shows no icon, and the arrow becomes the X
// cursor of the windows whose class names it.
static char application_icon;
static char arrow_cursor;

static bool names_resource(LPCSTR name, LPCSTR wanted)
{
    return IS_INTRESOURCE(name) && name == wanted;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (instance == NULL && names_resource(name, IDI_APPLICATION))
        return reinterpret_cast<HICON>(&application_icon);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance == NULL && names_resource(name, IDC_ARROW))
        return reinterpret_cast<HCURSOR>(&arrow_cursor);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

bool is_arrow_cursor(HCURSOR cursor)
{
    return cursor != NULL && cursor == reinterpret_cast<HCURSOR>(&arrow_cursor);
}
