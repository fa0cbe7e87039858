// Allegro's X11 start installs its own SIGTERM and SIGINT handlers, which shut
// Allegro down inside the handler; blocking the stop signals keeps them from
// running before the program puts its own back. Threads that Allegro starts
// meanwhile keep them blocked, so they reach the main thread.
#include "../../../shell/stop_signals.h"

#include <csignal>

#include <pthread.h>

static sigset_t stop_signal_set(void)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void hold_stop_signals(void)
{
    const sigset_t set = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void let_stop_signals_through(void)
{
    const sigset_t set = stop_signal_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
