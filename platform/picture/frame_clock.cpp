/*
 * Paces a run by sleeping in ppoll until the next frame is due, with the display connection and a
 * pipe watched meanwhile. The stop handler stores the first signal's number in an atomic and
 * writes a byte to the pipe, so a sleep under way, or just about to begin, ends at once. The
 * handlers share that pipe with the wait, and the deadline moves on only when wait_for_frame
 * returns true.
 */
#include "frame_clock.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "../../shell/frame_pacing.h"
#include "../../shell/stop_signals.h"

#define NANOSECONDS 1000000000L
#define FRAME_NANOSECONDS (NANOSECONDS / FRAME_RATE)

// The first stop signal that came, 0 before any.
static std::atomic<int> stop_requested{0};
static int signal_pipe[2] = {-1, -1};

extern "C" void on_embedded_stop_signal(int signal_number)
{
    // The write may change errno, and the handler can interrupt code that has yet to read it after
    // a failed call.
    const int saved_errno = errno;
    int none = 0;
    // Succeeds only from 0, so a later signal leaves the first one's number in place.
    stop_requested.compare_exchange_strong(none, signal_number);
    const char byte = 0;
    // The pipe does not block: when full, the write fails instead of hanging the handler, and the
    // bytes already there keep the read end readable.
    const ssize_t written = write(signal_pipe[1], &byte, 1);
    (void)written;
    errno = saved_errno;
}

bool catch_embedded_stop_signals(void)
{
    // Made before the handlers are installed, since they write to it.
    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = on_embedded_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // One that came before the handler was in place counts as one now.
    const int early = stop_signal_before_the_run();
    if (early != 0)
        on_embedded_stop_signal(early);
    return true;
}

int stop_signal_came(void)
{
    return stop_requested.load();
}

int stop_signal_fd(void)
{
    return signal_pipe[0];
}

static long nanoseconds_until(const struct timespec &when)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The second term may be negative: from 1.9 s to 2.1 s it is 1000000000 - 800000000 =
    // 200000000.
    return (when.tv_sec - now.tv_sec) * NANOSECONDS + (when.tv_nsec - now.tv_nsec);
}

static void advance(struct timespec *when, long nanoseconds)
{
    when->tv_nsec += nanoseconds;
    while (when->tv_nsec >= NANOSECONDS) {
        when->tv_nsec -= NANOSECONDS;
        when->tv_sec++;
    }
}

void start_frame_clock(frame_clock *clock, int connection)
{
    clock->connection = connection;
    clock_gettime(CLOCK_MONOTONIC, &clock->next_frame);
    advance(&clock->next_frame, FRAME_NANOSECONDS);
}

bool wait_for_frame(frame_clock *clock)
{
    for (;;) {
        if (stop_requested.load() != 0)
            return false;
        const long left = nanoseconds_until(clock->next_frame);
        if (left <= 0)
            break;
        struct pollfd watched[2] = {{signal_pipe[0], POLLIN, 0}, {clock->connection, POLLIN, 0}};
        const struct timespec timeout = {left / NANOSECONDS, left % NANOSECONDS};
        // A timeout or an interrupted call goes round again, where the stop flag and the time left
        // are read afresh.
        if (ppoll(watched, 2, &timeout, nullptr) > 0)
            return false;
    }
    // The next frame is one period after this one was due, or after now
    // when the process has fallen behind.
    if (nanoseconds_until(clock->next_frame) < -FRAME_NANOSECONDS)
        clock_gettime(CLOCK_MONOTONIC, &clock->next_frame);
    advance(&clock->next_frame, FRAME_NANOSECONDS);
    return true;
}
