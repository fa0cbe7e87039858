// Allegro's own threads as our patches make them sleep: the background thread
// that reads the X input, and the timer thread. The timer thread sleeps on a
// condition with a deadline, the background thread in poll() on the X
// connection and a wake-up pipe. Stopping either must cut its sleep short;
// the background thread must sleep while the server sends nothing, yet take
// in what it sends at once, and tick while the mouse's warped mode counts
// down.
//
// The static Allegro is linked with its timed waits and its polls wrapped
// (-Wl,--wrap=pthread_cond_timedwait,--wrap=poll), so that a test can
// stretch one thread's sleep far beyond anything a stop or an event takes:
// one that does not wake the sleeper then shows as a wait of the whole
// stretch, on any machine.
#include <gtest/gtest.h>

#include <allegro.h>
#include <xalleg.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "xvfb_server.h"

extern "C" int __real_pthread_cond_timedwait(pthread_cond_t *condition, pthread_mutex_t *mutex,
                                             const struct timespec *deadline);
extern "C" int __real_poll(struct pollfd *files, nfds_t count, int timeout_ms);

namespace {

const int STRETCH_S = 20;
// A stop or an event that wakes the sleeper takes microseconds; one that
// waits out the stretched sleep takes all of it.
const long STOP_BOUND_MS = STRETCH_S * 1000 / 10;

std::atomic<pid_t> stretched_thread{0};
std::atomic<bool> stretched_sleep_begun{false};
// A held thread sleeps on, in steps of HOLD_STEP_NS, until it is let go.
std::atomic<pid_t> held_thread{0};
std::atomic<bool> held{false};
const long HOLD_STEP_NS = 10000000;

}  // namespace

// Every timed wait of Allegro's comes here (the timer thread's sleep). The
// stretched thread's deadline moves STRETCH_S seconds later; the held thread
// does not come back while it is held.
extern "C" int __wrap_pthread_cond_timedwait(pthread_cond_t *condition, pthread_mutex_t *mutex,
                                             const struct timespec *deadline)
{
    if (gettid() == held_thread.load()) {
        // Whatever clock the deadline is on, each step ends one step after the last.
        struct timespec step = *deadline;
        int result = 0;
        held = true;
        while (gettid() == held_thread.load()) {
            step.tv_nsec += HOLD_STEP_NS;
            if (step.tv_nsec >= 1000000000L) {
                step.tv_nsec -= 1000000000L;
                step.tv_sec++;
            }
            result = __real_pthread_cond_timedwait(condition, mutex, &step);
        }
        held = false;
        return result;
    }
    if (gettid() != stretched_thread.load())
        return __real_pthread_cond_timedwait(condition, mutex, deadline);
    struct timespec later = *deadline;
    later.tv_sec += STRETCH_S;
    stretched_sleep_begun = true;
    return __real_pthread_cond_timedwait(condition, mutex, &later);
}

// Every poll of Allegro's comes here (the background thread's sleep, on its
// wake-up pipe alone while it ticks, on the X connection too while it waits
// for input). The stretched thread's sleeps on the X connection last
// STRETCH_S seconds longer, its ticks are left alone; the held thread does
// not even start its sleep while it is held.
extern "C" int __wrap_poll(struct pollfd *files, nfds_t count, int timeout_ms)
{
    if (gettid() == held_thread.load()) {
        const struct timespec step = {0, HOLD_STEP_NS};
        held = true;
        while (gettid() == held_thread.load())
            nanosleep(&step, nullptr);
        held = false;
    }
    if (gettid() != stretched_thread.load() || count < 2)
        return __real_poll(files, count, timeout_ms);
    stretched_sleep_begun = true;
    return __real_poll(files, count, timeout_ms + STRETCH_S * 1000);
}

namespace {

std::set<pid_t> threads_of_this_process(void)
{
    std::set<pid_t> threads;
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return threads;
    while (const struct dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] != '.')
            threads.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    closedir(tasks);
    return threads;
}

// The one thread started since `before`, or 0.
pid_t new_thread(const std::set<pid_t> &before)
{
    pid_t found = 0;
    for (const pid_t thread : threads_of_this_process()) {
        if (before.count(thread) == 0) {
            if (found != 0)
                return 0;
            found = thread;
        }
    }
    return found;
}

// How many times the thread has gone to sleep of its own accord.
long voluntary_switches(pid_t thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    }
    return -1;
}

// Stretches the thread's sleeps from its next one on, and waits until it is
// in one.
bool stretch_sleep_of(pid_t thread)
{
    stretched_sleep_begun = false;
    stretched_thread = thread;
    for (int waited_ms = 0; waited_ms < 5000; waited_ms += 5) {
        if (stretched_sleep_begun)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return stretched_sleep_begun;
}

template <typename Stop>
long milliseconds_taken(Stop stop)
{
    const auto start = std::chrono::steady_clock::now();
    stop();
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Allegro's X system driver on a private server: it starts the background
// thread, which is then the process's only thread beside the test's.
class AllegroThreads : public ::testing::Test {
protected:
    xvfb_server server;
    std::string screen = "64x64x16";
    pid_t background_thread = 0;

    void SetUp() override
    {
        ASSERT_TRUE(start_xvfb(&server, {screen}));
        setenv("DISPLAY", server.display.c_str(), 1);
        const std::set<pid_t> before = threads_of_this_process();
        ASSERT_EQ(allegro_init(), 0) << allegro_error;
        background_thread = new_thread(before);
        ASSERT_NE(background_thread, 0);
    }
    void TearDown() override
    {
        stretched_thread = 0;
        allegro_exit();
        stop_xvfb(&server);
    }
};

TEST_F(AllegroThreads, RemovingTheTimerWakesTheTimerThreadFromItsSleep)
{
    const std::set<pid_t> before = threads_of_this_process();
    ASSERT_EQ(install_timer(), 0);
    const pid_t timer_thread = new_thread(before);
    ASSERT_NE(timer_thread, 0);
    ASSERT_TRUE(stretch_sleep_of(timer_thread));

    EXPECT_LT(milliseconds_taken(remove_timer), STOP_BOUND_MS);
}

TEST_F(AllegroThreads, EndingAllegroWakesTheBackgroundThreadFromItsSleep)
{
    ASSERT_TRUE(stretch_sleep_of(background_thread));

    EXPECT_LT(milliseconds_taken(allegro_exit), STOP_BOUND_MS);
}

// With nothing from the server, the background thread wakes only at its
// backstop (4 times a second). Running its input callback every 10 ms, as
// it once did, is about 100; polling every millisecond about 1,000.
TEST_F(AllegroThreads, BackgroundThreadSleepsWhileTheServerSendsNothing)
{
    const int seconds = 3;
    const long switches_before = voluntary_switches(background_thread);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long wakes_per_second = (voluntary_switches(background_thread) - switches_before) / seconds;
    std::printf("background thread: %ld wakes a second\n", wakes_per_second);

    EXPECT_LT(wakes_per_second, 30);
}

// Setting a graphics mode warps the pointer to the picture's centre and then
// places Allegro's mouse there with position_mouse, which starts its warped
// mode: each motion then counts from the last place the server reported. The
// warp's own motion, still unread when position_mouse runs, must not count
// as a move from where the pointer was before; position_mouse reads what the
// server has sent first (our patch 04).
class AllegroMouse : public AllegroThreads {
protected:
    Display *other_client = nullptr;

    void SetUp() override
    {
        screen = "640x480x16";
        AllegroThreads::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GE(install_mouse(), 0);
        set_color_depth(16);
        ASSERT_EQ(set_gfx_mode(GFX_XWINDOWS_FULLSCREEN, 640, 480, 0, 0), 0) << allegro_error;
        other_client = XOpenDisplay(server.display.c_str());
        ASSERT_NE(other_client, nullptr);
    }
    void TearDown() override
    {
        held_thread = 0;
        if (other_client != nullptr)
            XCloseDisplay(other_client);
        AllegroThreads::TearDown();
    }

    // Moves the pointer as another client (a person, or a warp) does.
    void move_pointer(int x, int y)
    {
        XWarpPointer(other_client, None, DefaultRootWindow(other_client), 0, 0, 0, 0, x, y);
        XSync(other_client, False);
    }

    bool mouse_at(int x, int y)
    {
        poll_mouse();
        return mouse_x == x && mouse_y == y;
    }

    bool mouse_reaches(int x, int y)
    {
        for (int waited_ms = 0; waited_ms < 3000; waited_ms += 10) {
            if (mouse_at(x, y))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return mouse_at(x, y);
    }

    // Nonzero while the mouse's warped mode counts down (read as the
    // background thread writes it, one int at a time).
    int warped_mode(void) { return *static_cast<volatile int *>(&_xwin.mouse_warped); }

    // Whether the mouse's warped mode runs out (a quarter of a second after
    // the mouse is placed).
    bool warped_mode_ends(void)
    {
        for (int waited_ms = 0; waited_ms < STOP_BOUND_MS; waited_ms += 10) {
            if (warped_mode() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return warped_mode() == 0;
    }

    // The pointer where the server has it.
    std::pair<int, int> real_pointer(void)
    {
        Window root, child;
        int x = -1, y = -1, window_x, window_y;
        unsigned int buttons;
        XQueryPointer(other_client, DefaultRootWindow(other_client), &root, &child, &x, &y, &window_x, &window_y,
                      &buttons);
        return {x, y};
    }
};

// Once the warped mode of the mode's own positioning has run out, the
// background thread sleeps on the X connection: a motion must wake it, long
// before its (stretched) backstop.
TEST_F(AllegroMouse, AMotionWakesTheSleepingThreadAtOnce)
{
    ASSERT_TRUE(warped_mode_ends());
    ASSERT_TRUE(stretch_sleep_of(background_thread));

    move_pointer(100, 100);
    EXPECT_TRUE(mouse_reaches(100, 100)) << mouse_x << "," << mouse_y;
}

// The warped mode ends after so many runs of the input handler, which the
// thread asleep on the X connection would not make: placing the mouse wakes
// it to tick until the mode has run out, though the server sends nothing.
TEST_F(AllegroMouse, TheWarpedModeRunsOutWhileTheServerSendsNothing)
{
    ASSERT_TRUE(warped_mode_ends());
    ASSERT_TRUE(stretch_sleep_of(background_thread));

    position_mouse(200, 200);
    ASSERT_NE(warped_mode(), 0);
    EXPECT_TRUE(warped_mode_ends());
}

TEST_F(AllegroMouse, PositionWithTheWarpsMotionUnreadKeepsThePointersRealPlace)
{
    // Once the warped mode of the mode's own positioning has run out (two
    // seconds), the mouse follows the pointer to where it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    move_pointer(100, 100);
    ASSERT_TRUE(mouse_reaches(100, 100)) << mouse_x << "," << mouse_y;

    // The input thread held: the warp's motion waits unread.
    held_thread = background_thread;
    for (int waited_ms = 0; waited_ms < 5000 && !held; waited_ms += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(held);
    move_pointer(320, 240);
    position_mouse(320, 240);
    held_thread = 0;

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    poll_mouse();
    EXPECT_EQ(mouse_x, 320);
    EXPECT_EQ(mouse_y, 240);
    EXPECT_EQ(real_pointer(), std::make_pair(320, 240));
}

}  // namespace
