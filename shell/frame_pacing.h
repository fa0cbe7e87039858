// Paces the full-screen loop at a fixed rate with Allegro's timer. The wait
// sleeps until the next tick; ticks missed while the process could not run
// (stopped, or swapped out) are dropped rather than caught up in a burst.
#ifndef SORVANE_FRAME_PACING_H
#define SORVANE_FRAME_PACING_H

// Steps per second: the column speeds are in pixels per step, and at this
// rate a column takes two to four seconds to cross the screen.
#define FRAME_RATE 25

// Needs Allegro's timer installed. Without a timer the wait falls back to
// sleeping one frame period.
void start_frame_pacing(void);
void wait_for_next_frame(void);
void stop_frame_pacing(void);

// Ends the current wait at once (safe from a signal handler or another
// thread): input that ends the saver need not wait for the next tick.
void wake_frame_wait(void);

#endif
