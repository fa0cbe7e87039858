// Asking for the pointer's place reads it from the display where the record
// is stale (Wine); setting it there keeps that place as the record. On
// Windows the record is always right, and this moves nothing.
#include <windows.h>

#include "../../shell/pointer_position.h"

void settle_pointer_position(void)
{
    POINT place;
    if (GetCursorPos(&place))
        SetCursorPos(place.x, place.y);
}
