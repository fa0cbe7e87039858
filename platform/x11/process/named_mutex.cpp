// Named mutexes as per-user lock files. The lock is an flock on a file in a
// directory of the user's own that no other user can write in or have made
// first, so no other user can take or block it;
// the kernel drops it when the process ends, however it ends. As with a
// Win32 mutex whose handle stays open, releasing ownership does not make the
// name free: it stays taken until the process ends.
#include <windows.h>

#include "named_mutex.h"
#include "lock_holder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#define ERROR_NOT_OWNER 288L
#define MAX_NAMED_MUTEXES 8

struct named_mutex {
    int fd;
    bool owned;
    std::string path;
};

static named_mutex mutexes[MAX_NAMED_MUTEXES];
static int mutex_count = 0;

// Why the last CreateMutexA found no place for its lock, for the report.
static std::string place_failure;

// Every name maps to its own file name: bytes outside a safe set are escaped.
static std::string escaped_file_name(const char *name)
{
    std::string file;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; p++) {
        const bool safe = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                          *p == '.' || *p == '-' || *p == '_';
        if (safe && !(file.empty() && *p == '.')) {
            file += static_cast<char>(*p);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", *p);
            file += escaped;
        }
    }
    return file;
}

static std::string quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

// A directory that belongs to this user alone: no other user can make,
// remove or rename anything in it.
static bool private_directory(const std::string &path)
{
    struct stat info;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// A directory in which no other user can make, remove or rename entries:
// this user's or the system's, writable by its owner only.
static bool closed_directory(const std::string &path)
{
    struct stat info;
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && (info.st_uid == geteuid() || info.st_uid == 0) && (info.st_mode & 022) == 0;
}

static std::string home_directory(void)
{
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    const struct passwd *entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The user's cache directory, as the XDG base directories name it.
static std::string cache_directory(void)
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return cache;
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.cache";
}

// A directory of ours in the user's cache directory, one per host since a
// home directory may be shared between machines. No other user can make it
// first: only this user (and root) can write in the cache directory.
static std::string cache_lock_directory(std::string *why_not)
{
    const std::string cache = cache_directory();
    if (cache.empty()) {
        *why_not = "no home directory is known";
        return std::string();
    }
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
        *why_not = "cannot make " + quoted(cache) + ": " + std::strerror(errno);
        return std::string();
    }
    if (!closed_directory(cache)) {
        *why_not = quoted(cache) + " is open to other users";
        return std::string();
    }
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    const std::string directory = cache + "/sorvane-" + escaped_file_name(host);
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        *why_not = "cannot make " + quoted(directory) + ": " + std::strerror(errno);
        return std::string();
    }
    if (!private_directory(directory)) {
        *why_not = quoted(directory) + " is not a private directory of this user";
        return std::string();
    }
    return directory;
}

// Opens (making it if need be) the lock file for `name` in `directory`; -1
// with the reason when it cannot.
static int open_lock_file(const std::string &directory, const char *name, std::string *path, std::string *why_not)
{
    *path = directory + "/" + escaped_file_name(name) + ".lock";
    const int fd = open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        *why_not = "cannot make " + quoted(*path) + ": " + std::strerror(errno);
    return fd;
}

// The lock file lives in $XDG_RUNTIME_DIR when that is a private directory
// of this user, else in a directory of ours in the user's cache directory.
// Never anywhere another user could have made first.
static int open_lock_file(const char *name, std::string *path)
{
    std::string runtime_failure;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == 0) {
        runtime_failure = "XDG_RUNTIME_DIR is not set";
    } else if (!private_directory(runtime)) {
        runtime_failure = quoted(runtime) + " (XDG_RUNTIME_DIR) is not a private directory of this user";
    } else {
        const int fd = open_lock_file(runtime, name, path, &runtime_failure);
        if (fd >= 0)
            return fd;
    }

    std::string cache_failure;
    const std::string directory = cache_lock_directory(&cache_failure);
    if (!directory.empty()) {
        const int fd = open_lock_file(directory, name, path, &cache_failure);
        if (fd >= 0)
            return fd;
    }
    place_failure = runtime_failure + "; " + cache_failure;
    return -1;
}

const char *lock_place_failure(void)
{
    return place_failure.c_str();
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name)
{
    (void)attributes;
    if (name == nullptr || *name == 0 || mutex_count == MAX_NAMED_MUTEXES) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    int fd = -1;
    std::string path;
    try {
        fd = open_lock_file(name, &path);
    } catch (const std::bad_alloc &) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }

    named_mutex &mutex = mutexes[mutex_count++];
    mutex.fd = fd;
    mutex.owned = false;
    mutex.path.swap(path);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by another process: a handle to the existing mutex.
        SetLastError(ERROR_ALREADY_EXISTS);
        return &mutex;
    }
    mutex.owned = initial_owner != FALSE;
    SetLastError(ERROR_SUCCESS);
    return &mutex;
}

static named_mutex *known_mutex(HANDLE handle)
{
    named_mutex *mutex = static_cast<named_mutex *>(handle);
    return mutex >= mutexes && mutex < mutexes + mutex_count ? mutex : nullptr;
}

BOOL WINAPI CloseHandle(HANDLE handle)
{
    named_mutex *mutex = known_mutex(handle);
    if (mutex == nullptr || mutex->fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The lock goes with the last descriptor of its open file.
    close(mutex->fd);
    mutex->fd = -1;
    mutex->owned = false;
    return TRUE;
}

const char *mutex_lock_file(HANDLE handle)
{
    const named_mutex *mutex = known_mutex(handle);
    return mutex != nullptr ? mutex->path.c_str() : "";
}

long mutex_holder(HANDLE handle, std::string *name)
{
    const named_mutex *mutex = known_mutex(handle);
    if (mutex == nullptr)
        return 0;
    const long holder = flock_holder(mutex->fd);
    if (holder == 0)
        return 0;
    *name = process_name(holder);
    // The name is the holder's only if that process still holds the lock
    // once it has been read: a process id may be used again.
    return flock_holder(mutex->fd) == holder ? holder : 0;
}

BOOL WINAPI ReleaseMutex(HANDLE handle)
{
    named_mutex *mutex = known_mutex(handle);
    if (mutex == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->owned) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    mutex->owned = false;
    return TRUE;
}
