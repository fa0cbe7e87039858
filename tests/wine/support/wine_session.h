// A Wine session of a test's own: a private Xvfb and a copy of the run's
// Wine prefix (so its own wineserver, named objects and Windows directory),
// with the Windows programs under test started in it as a person would start
// them, and the tests' own Win32 programs to host a preview, to look at
// the session's windows and an executable's resources from inside, and to
// hold a name in its object namespace.
#ifndef SORVANE_WINE_SESSION_H
#define SORVANE_WINE_SESSION_H

#include <chrono>
#include <string>
#include <vector>

#include "e2e_support.h"

struct wine_session {
    x_server server;
    std::string prefix;  // WINEPREFIX
};

// Starts Xvfb with that geometry and copies the run's prefix for it.
bool start_wine_session(wine_session *session, const std::string &geometry = "640x480x16");
// The same with `monitors` monitors of the geometry's size side by side, the
// first the primary. Xvfb has one RandR output; the monitors are RandR
// monitors on a screen as wide as all of them. Wine 8 takes its monitors from
// RandR's outputs while RandR is there, so the session's Wine is told to
// leave RandR alone (UseXRandR off) and reads them through Xinerama, which
// the server answers with the RandR monitors.
bool start_wine_session_on_monitors(wine_session *session, const std::string &geometry, int monitors);

// The monitors Wine reports (tests/wine/win32/monitor_list.cpp), in its order.
struct win32_monitor {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool primary = false;
};
std::vector<win32_monitor> list_monitors(const wine_session &session);
// Ends every Windows process of the session, then its server and prefix.
void stop_wine_session(wine_session *session);

// The prefix's Windows directory, where the saver looks for its font.
std::string windows_directory(const wine_session &session);

// Starts a Windows executable (a Unix path) under Wine in the session.
bool start_windows_program(program_run *run, const wine_session &session, const std::string &executable,
                           const std::vector<std::string> &args);
// Runs one to its end (at most wine_time_ms(timeout_ms)); its output, or "" with *exit_code -1000 when it did not end.
std::string run_windows_program(const wine_session &session, const std::string &executable,
                                const std::vector<std::string> &args, int *exit_code, int timeout_ms = 20000);

// A window as the window probe lists it: a visible top-level window, or a
// descendant of one (then `parent` is set and `owner` is not).
struct win32_window {
    bool top_level = false;
    unsigned long handle = 0;
    unsigned long owner = 0;
    unsigned long parent = 0;
    int x = 0;  // on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    int id = 0;
    unsigned long style = 0;
    std::string class_name;
    std::string text;  // a newline stands as "\n"
    int centre_x() const { return x + width / 2; }
    int centre_y() const { return y + height / 2; }
};
std::vector<win32_window> list_windows(const wine_session &session);

// The text of the window Wine holds active (the foreground window), empty
// when there is none.
std::string foreground_text(const wine_session &session);
// The first visible top-level window of that class ("#32770" for a dialog
// or a message box) with that text, within wine_time_ms(timeout_ms); false
// if none shows.
bool wait_for_top_level(const wine_session &session, const std::string &class_name, const std::string &text,
                        int timeout_ms, win32_window *found);
// Descendants of `window`, in the listing's order.
std::vector<win32_window> children_of(const std::vector<win32_window> &windows, unsigned long window);

// Whether the message box shows `text` and one button, OK (then in *ok);
// false with what is wrong in *why.
bool message_box_parts(const wine_session &session, const win32_window &box, const std::string &text,
                       win32_window *ok, std::string *why);

// The X window Wine made for the top-level window with that title, in
// decimal; "" if none.
std::string x_window_named(const wine_session &session, const std::string &title);
// Asks that window to close as a window manager's close box does.
bool send_close_box_click(const wine_session &session, const std::string &title);

// A time limit of the tests as this build's Wine needs it: timeout_ms where
// Wine runs natively, that many times longer where its programs run under an
// emulator (one factor for every wait, set by the build).
int wine_time_ms(int timeout_ms);

// Waits for a Windows program's end within wine_time_ms(timeout_ms).
bool wait_for_windows_exit(program_run *run, int timeout_ms, int *exit_code);

// Polls `ready` until it holds or wine_time_ms(timeout_ms) of real time have
// passed: a screenshot or a Wine program's run takes far longer than one
// poll, and wait_until counts the time on the monotonic clock.
template <typename Predicate>
bool wait_within(Predicate ready, int timeout_ms)
{
    return wait_until(ready, wine_time_ms(timeout_ms));
}

// Paths the build gives the tests.
std::string saver_scr_path(void);
// The same saver built with every graphics mode failing (its requests written
// to standard error, as graphics_mode_requests reads them).
std::string saver_without_graphics_modes_scr_path(void);
// The same saver with an end ten seconds slower, which says on standard
// error ("the run ends") when its steps after the loop begin.
std::string saver_slow_end_scr_path(void);
std::string host_window_exe_path(void);
std::string window_probe_exe_path(void);
std::string name_holder_exe_path(void);
std::string monitor_list_exe_path(void);
std::string linux_resource_file_path(void);

#endif
