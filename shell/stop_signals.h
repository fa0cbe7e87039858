// Stop signals (SIGTERM, SIGINT and SIGHUP where the platform has them) and
// Allegro's start. Where Allegro's start puts handlers of its own in place of
// the program's, which would end the process without the run's end steps,
// the platform holds the stop signals meanwhile: one that arrives while they
// are held waits, and reaches the handler in place once they are let through.
#ifndef SORVANE_STOP_SIGNALS_H
#define SORVANE_STOP_SIGNALS_H

void hold_stop_signals(void);
void let_stop_signals_through(void);

// The stop signal that came before the run put its own handler in place, or
// 0. Where the platform catches them from the process's first moments, one
// that comes that early is kept for the run to honour; elsewhere it is 0.
int stop_signal_before_the_run(void);

#endif
