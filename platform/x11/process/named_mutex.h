// What our named mutexes tell beyond Win32's error codes.
#ifndef SORVANE_PLATFORM_NAMED_MUTEX_H
#define SORVANE_PLATFORM_NAMED_MUTEX_H

#include <windows.h>

#include <string>

// After CreateMutexA failed with ERROR_ACCESS_DENIED: why no private place
// for the lock could be found, in words (empty before any such failure).
const char *lock_place_failure(void);

// The lock file behind a handle CreateMutexA returned; empty for any other.
const char *mutex_lock_file(HANDLE handle);

// The process that holds the lock behind a handle CreateMutexA returned
// (another one's, when it reported ERROR_ALREADY_EXISTS), with its name; 0
// when no holder can be seen.
long mutex_holder(HANDLE handle, std::string *name);

#endif
