// Allegro's Windows start puts no signal handlers of its own in place of the
// program's, so the stop signals need not be held while it runs.
#include "../../shell/stop_signals.h"

void hold_stop_signals(void) {}

void let_stop_signals_through(void) {}
