// The X11 run's mouse reads the pointer's real place from the server (see
// Allegro patch 04); there is no separate record to settle.
#include "../../../shell/pointer_position.h"

void settle_pointer_position(void)
{
}
