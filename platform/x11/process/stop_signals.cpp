// The stop signals on X11: caught from the process's first moments
// (process_stop_signals.h), and held around Allegro's start. Allegro's X11
// start installs its own SIGTERM and SIGINT handlers, which shut Allegro down
// inside the handler; blocking the stop signals keeps them from running
// before the program puts its own back. Threads that Allegro starts
// meanwhile keep them blocked, so they reach the main thread.
#include "../../../shell/stop_signals.h"
#include "process_stop_signals.h"

#include <csignal>
#include <cstddef>

#include <unistd.h>

#include <pthread.h>

static const int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

static sigset_t stop_signal_set(void)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : STOP_SIGNALS)
        sigaddset(&set, signal_number);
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

// The first stop signal that came before a mode's own handling was in place.
static volatile sig_atomic_t first_stop_signal = 0;

extern "C" void on_stop_signal_at_start(int signal_number)
{
    if (first_stop_signal == 0)
        first_stop_signal = signal_number;
}

// How the process was started to handle them: a signal its starter ignores
// (nohup ignores SIGHUP) stays ignored until a mode of ours takes it.
static struct sigaction inherited_actions[sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0]];

static void catch_at_start(bool first_time)
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal_at_start;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0]; index++) {
        if (first_time)
            sigaction(STOP_SIGNALS[index], nullptr, &inherited_actions[index]);
        // One ignored stays ignored, or is again after a mode that took it.
        sigaction(STOP_SIGNALS[index],
                  inherited_actions[index].sa_handler != SIG_IGN ? &action : &inherited_actions[index], nullptr);
    }
}

void catch_stop_signals_from_the_start(void)
{
    catch_at_start(true);
}

void catch_stop_signals_again(void)
{
    catch_at_start(false);
}

int stop_signal_before_the_run(void)
{
    return first_stop_signal;
}

void leave_stop_signals_to_the_system(void)
{
    for (std::size_t index = 0; index < sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0]; index++)
        sigaction(STOP_SIGNALS[index], &inherited_actions[index], nullptr);
    if (first_stop_signal != 0)
        end_by_signal(first_stop_signal);
}

void end_by_signal(int signal_number)
{
    std::signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal_number);
    _exit(128 + signal_number);  // not reached: the signal's default ends the process
}
