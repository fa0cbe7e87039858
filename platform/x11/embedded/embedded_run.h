// The rain as a display hack of a screen-saver host: drawn into the host's
// window at that window's size until the host ends it (a stop signal, or the
// window destroyed). The host owns the screen, keyboard and mouse, and runs
// one of these per monitor: no lock, no input, no mode switch, no window of
// our own.
#ifndef SORVANE_EMBEDDED_RUN_H
#define SORVANE_EMBEDDED_RUN_H

#include "embedded_arguments.h"

// The exit code: 0 when the window went, -1 when the run cannot start (no
// such window, no memory), 1 when there is no X display. A stop signal ends
// the process by that signal once the run has released what it holds.
int run_embedded(const embedded_request &request);

#endif
