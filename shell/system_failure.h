// Says on the platform's usual channel why the program cannot go on.
#ifndef SORVANE_SYSTEM_FAILURE_H
#define SORVANE_SYSTEM_FAILURE_H

// Why Allegro's system could not start (no display to open, for instance).
void report_system_failure(void);

// Why the single-instance lock could not be made at all (there is no
// private place for it, for instance), after the message the run shows.
void report_lock_failure(const char *message);

// Why a run ends early, in one line.
void report_failure(const char *message);

#endif
