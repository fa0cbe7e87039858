// Who holds a lock file's flock. The kernel lists every lock in /proc/locks
// with the process that took it and the device and inode of its file, and
// drops the entry the moment the lock goes, so what it shows is never stale.
#ifndef SORVANE_PLATFORM_LOCK_HOLDER_H
#define SORVANE_PLATFORM_LOCK_HOLDER_H

#include <string>

// The process that holds an flock on the file open as `fd`, or 0 when none
// can be seen (the lock has gone since, or its holder is outside this
// process's view of the system).
long flock_holder(int fd);

// The name of a running process (its command, as ps shows it); empty when
// it cannot be read.
std::string process_name(long pid);

#endif
