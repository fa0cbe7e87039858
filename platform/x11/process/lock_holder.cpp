/*
 * Finds a lock's holder by matching an open file's device and inode against the kernel's lock
 * table, and reads a process's name from /proc by its id.
 */
#include "lock_holder.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>

long flock_holder(int fd)
{
    struct stat file;
    if (fstat(fd, &file) != 0)
        return 0;
    std::FILE *locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr)
        return 0;
    long holder = 0;
    char line[256];
    while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF"; a waiter's line
        // has "->" before the kind and holds nothing.
        char kind[16];
        long pid = 0;
        unsigned major_number = 0;
        unsigned minor_number = 0;
        unsigned long inode = 0;
        // A waiter's "->" lands in kind and shifts the words, so %ld meets "WRITE" and fewer than
        // five fields convert. Device numbers are hexadecimal, the inode decimal: 00:1a:5678 is
        // major 0, minor 26, inode 5678.
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major_number, &minor_number,
                        &inode) != 5)
            continue;
        if (std::strcmp(kind, "FLOCK") == 0 && pid > 0 && inode == file.st_ino &&
            major_number == major(file.st_dev) && minor_number == minor(file.st_dev))
            holder = pid;
    }
    std::fclose(locks);
    return holder;
}

std::string process_name(long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/comm", pid);
    std::FILE *comm = std::fopen(path, "re");
    if (comm == nullptr)
        return std::string();
    char name[64] = "";
    const bool read = std::fgets(name, sizeof name, comm) != nullptr;
    std::fclose(comm);
    if (!read)
        return std::string();
    // Without a newline strcspn gives the length, and the write lands on the terminator.
    name[std::strcspn(name, "\n")] = 0;
    return name;
}
