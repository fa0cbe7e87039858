#include <allegro.h>
#include <winalleg.h>

#include <csignal>
#include <cstdlib>

#include "../rain/rain_columns.h"
#include "../rain/rain_frame.h"
#include "display_switch.h"
#include "frame_pacing.h"
#include "message_beside_active_window.h"
#include "monitor_covers.h"
#include "pointer_position.h"
#include "saver_modes.h"
#include "stop_signals.h"
#include "system_failure.h"

std::atomic<int> saver_running{-1};

// Where taking the display makes the window system move the focus away from
// the saver and back (see display_switch.h), a switch away during the start
// and the first SWITCH_SETTLE_FRAMES frames counts only if no switch back
// follows it within that time. Elsewhere switches are watched from the start.
#define SWITCH_STARTING 0
#define SWITCH_STARTING_AWAY 1
#define SWITCH_LOOPING 2
static std::atomic<int> switch_phase{SWITCH_STARTING};

void on_switch_out(void)
{
    int phase = switch_phase.load();
    while (phase == SWITCH_STARTING && !switch_phase.compare_exchange_weak(phase, SWITCH_STARTING_AWAY)) {
    }
    if (phase == SWITCH_LOOPING)
        saver_running.store(0);
}
END_OF_FUNCTION(on_switch_out)

static void on_switch_in(void)
{
    int phase = SWITCH_STARTING_AWAY;
    switch_phase.compare_exchange_strong(phase, SWITCH_STARTING);
}
END_OF_STATIC_FUNCTION(on_switch_in)

static void begin_watching_switches(void)
{
    if (switch_phase.exchange(SWITCH_LOOPING) == SWITCH_STARTING_AWAY)
        saver_running.store(0);
}

// Set once the start has failed and the run only shows why.
static std::atomic<int> start_failed{0};

// The session manager or a screen locker ends a saver with a signal. During
// the start and the loop it counts as a switch away, so that the loop ends
// and the end steps run. Once the start has failed the run holds nothing and
// only waits for its message box to be closed: end at once, with the
// failure's code. A start that fails after a signal shows no box at all.
static std::atomic<int> stop_asked{0};

extern "C" void on_stop_signal(int signal_number)
{
    (void)signal_number;
    if (start_failed.load())
        ExitProcess(static_cast<UINT>(-1));
    stop_asked.store(1);
    saver_running.store(0);
    wake_frame_wait();
}

static void catch_stop_signals(void)
{
    std::signal(SIGTERM, on_stop_signal);
    std::signal(SIGINT, on_stop_signal);
#ifdef SIGHUP
    std::signal(SIGHUP, on_stop_signal);
#endif
    // One that came before the handler was in place counts as one now.
    if (stop_signal_before_the_run() != 0)
        on_stop_signal(0);
}

static const char *const UNABLE_TO_INITIALIZE = "Unable to Initialize";

static int fail_start(HWND host_window, const char *message)
{
    start_failed.store(1);
    if (!stop_asked.load())
        MessageBoxA(host_window, message, SAVER_TITLE, MB_OK);
    return -1;
}

// Another saver runs and holds the lock: its window is the active one, and
// taking the activation from it would end it.
static int fail_start_beside_running_saver(HWND host_window, HANDLE saver_lock)
{
    report_lock_held(saver_lock, UNABLE_TO_INITIALIZE);
    start_failed.store(1);
    if (!stop_asked.load())
        show_message_beside_active_window(host_window, UNABLE_TO_INITIALIZE, SAVER_TITLE);
    return -1;
}

// Full-screen drivers, accelerated first, then unaccelerated, then the safest.
static const int FULL_SCREEN_DRIVERS[] = {
#ifdef ALLEGRO_WINDOWS
    GFX_DIRECTX_ACCEL, GFX_DIRECTX_SOFT, GFX_DIRECTX_SAFE,
#else
    GFX_XDGA2, GFX_XDGA2_SOFT, GFX_XWINDOWS_FULLSCREEN,
#endif
};

static bool set_full_screen_mode(void)
{
    for (int driver : FULL_SCREEN_DRIVERS)
        if (set_gfx_mode(driver, 640, 480, 0, 0) == 0)
            return true;
    return false;
}

static void watch_display_switch(void)
{
    // Where the platform keeps no copy of the screen but will not run on in
    // the background without one, running on in the background will do.
    if (set_display_switch_mode(SWITCH_BACKAMNESIA) != 0)
        set_display_switch_mode(SWITCH_BACKGROUND);
    set_display_switch_callback(SWITCH_OUT, on_switch_out);
    set_display_switch_callback(SWITCH_IN, on_switch_in);
}

// The loop runs once a frame, so a click that is over between two tests
// would leave mouse_b at 0. Allegro's input thread reports each press here,
// and a press counts as a button held at the next test. The mouse is never
// polled: polling would make Allegro stop updating the mouse and calling this
// callback between polls. A move wakes the loop too, so that the run ends
// within moments of it rather than at the next frame; the test itself still
// decides (a wheel turn changes neither the position nor the buttons).
static std::atomic<int> button_went_down{0};

static void on_mouse_event(int flags)
{
    if (flags & (MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_MIDDLE_DOWN))
        button_went_down.store(1);
    if (flags & (MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_MIDDLE_DOWN | MOUSE_FLAG_MOVE))
        wake_frame_wait();
}
END_OF_STATIC_FUNCTION(on_mouse_event)

// Allegro calls this for each key about to go into the keyboard buffer (a
// modifier alone puts nothing there), just before it does; the flag stands
// for keypressed() until then. The key goes in unchanged.
static std::atomic<int> key_went_down{0};

static int on_key_typed(int typed)
{
    key_went_down.store(1);
    wake_frame_wait();
    return typed;
}
END_OF_STATIC_FUNCTION(on_key_typed)

static bool saver_still_wanted(int start_x, int start_y)
{
    return saver_running.load() && !keypressed() && !key_went_down.load() && !mouse_b && !button_went_down.load() &&
           mouse_x == start_x && mouse_y == start_y;
}

int run_saver(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window)
{
    (void)previous_instance;

    catch_stop_signals();
    HANDLE saver_lock = CreateMutexA(NULL, TRUE, SAVER_TITLE);
    if (saver_lock == NULL) {
        // No lock can be made at all: the box of a lock another saver
        // holds, and the reason in the platform's failure report.
        report_lock_failure(UNABLE_TO_INITIALIZE);
        return fail_start(host_window, UNABLE_TO_INITIALIZE);
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return fail_start_beside_running_saver(host_window, saver_lock);

    // Before the saver's window comes under the pointer and its mouse
    // counts moves from the pointer's place.
    settle_pointer_position();

    // Allegro's start may put handlers of its own in place of ours, which
    // would end the process without the end steps: hold the stop signals
    // until ours are back.
    hold_stop_signals();
    const int allegro_started = allegro_init();
    catch_stop_signals();
    let_stop_signals_through();
    if (allegro_started != 0) {
        report_system_failure();
        std::exit(1);
    }
    set_window_title(SAVER_TITLE);
    install_keyboard();
    install_mouse();
    install_timer();
    set_color_depth(16);

    if (!set_full_screen_mode()) {
        ReleaseMutex(saver_lock);
        return fail_start(host_window, "Unable to Set Graphics Mode !");
    }
    if (SWITCH_SETTLE_FRAMES == 0)
        begin_watching_switches();
    watch_display_switch();

    back_buffer = create_bitmap(SCREEN_W, SCREEN_H);
    if (back_buffer == NULL) {
        // Leave the full-screen mode first, or it would hide the message.
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        ReleaseMutex(saver_lock);
        return fail_start(host_window, "Not Enough Memory for the Screen Buffer !");
    }

    rain_setup();
    if (text_state == TEXT_FONT_MISSING)
        report_font_missing(font_file, NOTICE_FONT_MISSING);
    // Made once the start can no longer fail, so that no failure's message
    // has to share the screen with them.
    cover_other_monitors(instance);
    start_frame_pacing();

    mouse_callback = on_mouse_event;
    keyboard_callback = on_key_typed;
    const int start_x = mouse_x;
    const int start_y = mouse_y;
    for (int frame = 0; saver_still_wanted(start_x, start_y); frame++) {
        if (frame == SWITCH_SETTLE_FRAMES)
            begin_watching_switches();
        rain_draw();
        rain_step();
        blit(back_buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        handle_cover_messages();
        wait_for_next_frame();
    }

    // The other monitors show their desktop again as soon as the run ends.
    remove_monitor_covers();
    mouse_callback = NULL;
    keyboard_callback = NULL;
    stop_frame_pacing();
    rain_shutdown();
    destroy_bitmap(back_buffer);
    back_buffer = NULL;
    ReleaseMutex(saver_lock);
    return 0;
}
