// What our named mutexes tell beyond Win32's error codes.
#ifndef SORVANE_PLATFORM_NAMED_MUTEX_H
#define SORVANE_PLATFORM_NAMED_MUTEX_H

// After CreateMutexA failed with ERROR_ACCESS_DENIED: why no private place
// for the lock could be found, in words (empty before any such failure).
const char *lock_place_failure(void);

#endif
