// Where a box without an owner goes: Windows centres one on its primary
// monitor, never across the seam between two.
#ifndef SORVANE_PRIMARY_MONITOR_H
#define SORVANE_PRIMARY_MONITOR_H

#include "x_session.h"

// The primary RandR monitor's area, or the first monitor's when none is
// primary, clipped to the screen; the whole screen without RandR 1.5 or
// monitors.
void primary_monitor_area(const x_session *session, int *x, int *y, int *width, int *height);

#endif
