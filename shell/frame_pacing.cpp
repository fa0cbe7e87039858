#include "frame_pacing.h"

#include <allegro.h>

#include <atomic>

// Ticks not yet waited for. Written on Allegro's timer thread.
static std::atomic<int> pending_frames{0};
static bool pacing_by_timer = false;

static void frame_tick(void)
{
    pending_frames.fetch_add(1);
    pending_frames.notify_one();
}
END_OF_STATIC_FUNCTION(frame_tick)

void wake_frame_wait(void)
{
    frame_tick();
}

void start_frame_pacing(void)
{
    pending_frames.store(0);
    pacing_by_timer = install_int_ex(frame_tick, BPS_TO_TIMER(FRAME_RATE)) == 0;
}

void wait_for_next_frame(void)
{
    if (!pacing_by_timer) {
        rest(1000 / FRAME_RATE);
        return;
    }
    pending_frames.wait(0);
    // However many ticks have passed, draw one frame for them.
    pending_frames.store(0);
}

void stop_frame_pacing(void)
{
    if (pacing_by_timer)
        remove_int(frame_tick);
    pacing_by_timer = false;
}
