/* Preloaded into the saver by a test: every write to a socket (the X
   connection) waits 20 ms before it is made, as on a machine so busy that a
   thread loses the processor between finding room to write and writing. A
   server that goes away then most likely does so just before a write of a
   frame. Writes to standard error wait 200 ms, so that the thread that
   reports the loss does not end the process before that write is made. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static void hold_back(int fd)
{
    struct stat about;
    long milliseconds = 0;
    if (fd == STDERR_FILENO)
        milliseconds = 200;
    else if (fstat(fd, &about) == 0 && S_ISSOCK(about.st_mode))
        milliseconds = 20;
    struct timespec pause = {0, milliseconds * 1000000L};
    while (milliseconds > 0 && nanosleep(&pause, &pause) != 0) {
    }
}

ssize_t writev(int fd, const struct iovec *vector, int count)
{
    ssize_t (*real_writev)(int, const struct iovec *, int) =
        (ssize_t(*)(int, const struct iovec *, int))dlsym(RTLD_NEXT, "writev");
    hold_back(fd);
    return real_writev(fd, vector, count);
}

ssize_t write(int fd, const void *data, size_t size)
{
    ssize_t (*real_write)(int, const void *, size_t) = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    hold_back(fd);
    return real_write(fd, data, size);
}
