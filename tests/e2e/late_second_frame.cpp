// Linked into a copy of the saver with start_frame_clock wrapped (-Wl,--wrap,
// by its mangled name): in the embedded run the second frame comes
// LATE_FRAME_SECONDS after the first, so that a test can see what the window
// shows between frames, after a resize or an expose.
#include "frame_clock.h"

extern "C" void __real__Z17start_frame_clockP11frame_clocki(frame_clock *clock, int x_connection);

extern "C" void __wrap__Z17start_frame_clockP11frame_clocki(frame_clock *clock, int x_connection)
{
    __real__Z17start_frame_clockP11frame_clocki(clock, x_connection);
    clock->next_frame.tv_sec += LATE_FRAME_SECONDS;
}
