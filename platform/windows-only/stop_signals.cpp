// Allegro's Windows start puts no signal handlers of its own in place of the
// program's, so the stop signals need not be held while it runs.
#include "../../shell/stop_signals.h"

void hold_stop_signals(void) {}

void let_stop_signals_through(void) {}

// Windows starts the program with the C runtime's handling of SIGINT and
// SIGTERM, which the run replaces first thing; nothing is kept before that.
int stop_signal_before_the_run(void)
{
    return 0;
}
