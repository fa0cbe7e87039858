// Named mutexes as per-user lock files. The lock is an flock on a file in a
// directory only the user can enter, so no other user can take or block it;
// the kernel drops it when the process ends, however it ends. As with a
// Win32 mutex whose handle stays open, releasing ownership does not make the
// name free: it stays taken until the process ends.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#define ERROR_NOT_OWNER 288L
#define MAX_NAMED_MUTEXES 8

struct named_mutex {
    int fd;
    bool owned;
};

static named_mutex mutexes[MAX_NAMED_MUTEXES];
static int mutex_count = 0;

// A directory that belongs to this user alone.
static bool private_directory(const std::string &path)
{
    struct stat info;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

static std::string lock_directory(void)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && private_directory(runtime))
        return runtime;

    std::string fallback = "/tmp/sorvane-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return private_directory(fallback) ? fallback : std::string();
}

// Every name maps to its own file name: bytes outside a safe set are escaped.
static std::string lock_file_name(const char *name)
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
    return file + ".lock";
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name)
{
    (void)attributes;
    if (name == nullptr || *name == 0 || mutex_count == MAX_NAMED_MUTEXES) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    const std::string directory = lock_directory();
    if (directory.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    const std::string path = directory + "/" + lock_file_name(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }

    named_mutex &mutex = mutexes[mutex_count++];
    mutex.fd = fd;
    mutex.owned = false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by another process: a handle to the existing mutex.
        SetLastError(ERROR_ALREADY_EXISTS);
        return &mutex;
    }
    mutex.owned = initial_owner != FALSE;
    SetLastError(ERROR_SUCCESS);
    return &mutex;
}

BOOL WINAPI ReleaseMutex(HANDLE handle)
{
    named_mutex *mutex = static_cast<named_mutex *>(handle);
    if (mutex < mutexes || mutex >= mutexes + mutex_count) {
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
