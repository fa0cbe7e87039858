// Measures the time after exec during which a stop signal still ends a
// program by the system's default, before the program catches it: starts
// the program with posix_spawn (which returns once the exec has gone past
// the point of no return: the kernel is loading the new program), sends
// SIGTERM after an offset, and sees whether the program died of it. The
// part no program can shorten (the kernel's and the dynamic loader's work)
// shows on a program that catches SIGTERM in a pre-initialiser and does
// nothing else, linked with the same libraries. Run it under `chrt -f 50` to
// keep the scheduler's delays out of the figures.
//   stop_signal_window <max_us> <step_us> <tries> <program> [argument...]
// prints, for each offset from 0 to max_us, how many of the tries died of
// the signal, then the last offset at which any did. Run it on a program
// that ends by itself soon after its start without dying of a signal, such
// as `sorvane /s` with no X display (it exits 1).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern char **environ;

namespace {

long microseconds_since(const struct timespec &start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000L;
}

// Whether the program, sent SIGTERM `offset_us` after its exec, died of it;
// -1 when it cannot be started.
int dies_of_signal_at(long offset_us, char **program)
{
    pid_t pid = -1;
    if (posix_spawn(&pid, program[0], nullptr, nullptr, program, environ) != 0)
        return -1;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (microseconds_since(start) < offset_us) {
    }
    kill(pid, SIGTERM);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: stop_signal_window <max_us> <step_us> <tries> <program> [argument...]\n");
        return 1;
    }
    const long max_us = std::atol(argv[1]);
    const long step_us = std::atol(argv[2]);
    const int tries = std::atoi(argv[3]);
    if (max_us < 0 || step_us <= 0 || tries <= 0) {
        std::fprintf(stderr, "stop_signal_window: bad figures\n");
        return 1;
    }
    long last_death_us = -1;
    for (long offset_us = 0; offset_us <= max_us; offset_us += step_us) {
        int deaths = 0;
        for (int attempt = 0; attempt < tries; attempt++) {
            const int died = dies_of_signal_at(offset_us, argv + 4);
            if (died < 0) {
                std::fprintf(stderr, "stop_signal_window: cannot run %s\n", argv[4]);
                return 1;
            }
            deaths += died;
        }
        if (deaths > 0)
            last_death_us = offset_us;
        std::printf("%6ld us: %d of %d died of SIGTERM\n", offset_us, deaths, tries);
    }
    std::printf("last offset at which the signal killed: %ld us\n", last_death_us);
    return 0;
}
