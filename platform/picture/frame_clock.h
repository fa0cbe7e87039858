// The pace of a run that draws without Allegro's system driver (the display
// hack): FRAME_RATE frames a second, as the full-screen run. Allegro's timer
// needs the threads of a system driver, so the wait is a poll on the display
// connection and on a pipe that the stop signals write to: an event or a
// signal ends it at once.
#ifndef SORVANE_FRAME_CLOCK_H
#define SORVANE_FRAME_CLOCK_H

#include <ctime>

struct frame_clock {
    struct timespec next_frame {};
    int connection = -1;
};

// Catches SIGTERM, SIGINT and SIGHUP from now on, and counts one that came
// before; false when the pipe cannot be made.
bool catch_embedded_stop_signals(void);
// The first stop signal that has come, or 0.
int stop_signal_came(void);
// Readable once a stop signal has come (-1 before catch_embedded_stop_signals):
// for waits of the run's own that must end on one.
int stop_signal_fd(void);

void start_frame_clock(frame_clock *clock, int connection);
// Waits until the next frame is due (true), or until an event arrives on
// the display connection or a stop signal comes (false). Frames missed while the
// process could not run are dropped, not caught up.
bool wait_for_frame(frame_clock *clock);

#endif
