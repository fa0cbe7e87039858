// Says on the platform's usual channel why Allegro's system could not start
// (no display to open, for instance).
#ifndef SORVANE_SYSTEM_FAILURE_H
#define SORVANE_SYSTEM_FAILURE_H

void report_system_failure(void);

#endif
