// The stop signals (SIGTERM, SIGINT, SIGHUP) from the process's first moments
// to the mode that handles them. The start-up catches them before anything
// else runs and keeps the first that comes; the mode that runs honours it
// once its own handling is in place (stop_signal_before_the_run, in
// shell/stop_signals.h), and a mode that has none gives them back to the
// system, which then ends the process by a signal kept meanwhile.
#ifndef SORVANE_PLATFORM_PROCESS_STOP_SIGNALS_H
#define SORVANE_PLATFORM_PROCESS_STOP_SIGNALS_H

// Safe to call before any constructor has run: it uses only sigaction. A
// stop signal the process was started to ignore stays ignored.
void catch_stop_signals_from_the_start(void);

// The start-up's catching put back, by a mode that caught them itself and
// hands the process over to another (the Wayland run to the X11 one): a
// signal from now on is kept for that mode. One that came to the first mode
// is that mode's to honour.
void catch_stop_signals_again(void);

// Puts back the handling the process was started with.
void leave_stop_signals_to_the_system(void);

// Ends the process by `signal_number` with the system's handling of it, as
// a program that never caught it would end: how a display hack is expected
// to end when its host stops it.
[[noreturn]] void end_by_signal(int signal_number);

#endif
