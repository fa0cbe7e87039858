/* Linked into a copy of the saver with -Wl,--wrap=install_int_ex: the frame
   timer ticks once every SLOW_FRAME_SECONDS instead of FRAME_RATE times a
   second, so that a test can tell a run that ends at once on input from one
   that ends only when its next frame is due. Other timers are left alone. */
#include <allegro.h>

#include "frame_pacing.h"

int __real_install_int_ex(void (*proc)(void), long speed);
int __wrap_install_int_ex(void (*proc)(void), long speed);

int __wrap_install_int_ex(void (*proc)(void), long speed)
{
    if (speed == BPS_TO_TIMER(FRAME_RATE))
        speed = SECS_TO_TIMER(SLOW_FRAME_SECONDS);
    return __real_install_int_ex(proc, speed);
}
