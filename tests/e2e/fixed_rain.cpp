// Linked into a test copy of the saver with rain_setup and rain_step wrapped
// (-Wl,--wrap, by their mangled names): the set-up lays out one of the
// picture tests' fixed tables, SORVANE_FIXED_COLUMNS=edges or the screen
// table otherwise, and the step leaves the columns where they are, so that
// every frame is the one render_frames draws.
#include <cstdlib>
#include <cstring>

#include "fixed_columns.h"
#include "rain_frame.h"

extern "C" void __real__Z10rain_setupv(void);

extern "C" void __wrap__Z10rain_setupv(void)
{
    __real__Z10rain_setupv();
    if (text_state != TEXT_READY)
        return;
    const char *table = std::getenv("SORVANE_FIXED_COLUMNS");
    if (table != nullptr && std::strcmp(table, "edges") == 0)
        lay_out_edge_columns();
    else
        lay_out_screen_columns();
}

extern "C" void __wrap__Z9rain_stepv(void)
{
}
