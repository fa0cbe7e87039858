// Says on the platform's usual channel why the program cannot go on.
#ifndef SORVANE_SYSTEM_FAILURE_H
#define SORVANE_SYSTEM_FAILURE_H

// Why Allegro's system could not start (no display to open, for instance).
void report_system_failure(void);

// Why the single-instance lock could not be made at all (there is no
// private place for it, for instance), after the message the run shows.
void report_lock_failure(const char *message);

// That another saver holds the single-instance lock `lock` (the HANDLE
// CreateMutexA returned, saying it existed already; untyped here, so that
// this header needs no <windows.h>, which must follow Allegro's on Windows):
// what the lock is and, where the platform can tell, which process holds it,
// after the message the run shows.
void report_lock_held(void *lock, const char *message);

// That the rain font `file_name` could not be loaded from the directory the
// run looked in (the working directory), after the notice the run shows.
void report_font_missing(const char *file_name, const char *notice);

// Why a run ends early, in one line.
void report_failure(const char *message);

#endif
