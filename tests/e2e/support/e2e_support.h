// Running the real executable on a private Xvfb server and looking at what it
// shows: start and stop servers and programs, send input with xdotool, take
// screenshots with ImageMagick's import.
#ifndef SORVANE_E2E_SUPPORT_H
#define SORVANE_E2E_SUPPORT_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct x_server {
    pid_t pid = -1;
    int number = -1;      // the display number Xvfb picked
    std::string display;      // ":N"
    std::string runtime_dir;  // XDG_RUNTIME_DIR of the programs run on it
    bool number_held = false;  // killed, its number kept until stop_x_server
};

// Starts Xvfb with one screen of the given geometry ("640x480x16") and any
// further arguments of Xvfb's. False if it does not come up.
bool start_x_server(x_server *server, const std::string &geometry, const std::vector<std::string> &more_args = {});
void stop_x_server(x_server *server);
// Kills the server outright, as a crash would; no other test's server takes
// its display number before stop_x_server (see kill_xvfb).
void kill_x_server(x_server *server);

struct screen_rect {
    int left;
    int top;
    int width;
    int height;
};

// Makes the server's RandR monitors these, named m0, m1... in order; the
// first one, the primary, takes the screen's output, so that no monitor
// encloses the others. False if xrandr fails.
bool set_monitors(const x_server &server, const std::vector<screen_rect> &monitors);
// Splits the server's screen into `count` monitors of width by height, side
// by side from its top left corner, as above.
bool split_into_monitors(const x_server &server, int count, int width, int height);
// Adds a monitor named m<index> with no output of its own, or removes it, as
// a person plugging a monitor in or out would have the screen change.
bool add_monitor(const x_server &server, int index, const screen_rect &area);
bool remove_monitor(const x_server &server, int index);

struct program_run {
    pid_t pid = -1;
    std::string output_path;  // standard output and error, together
    std::string runtime_dir;  // its own XDG_RUNTIME_DIR, when run without a server
};

// Starts `path` with `args` on the server's display (or with DISPLAY unset
// when `server` is null). Programs on one server share an XDG_RUNTIME_DIR of
// their own, as the programs of one user session do. `environment` holds NAME=value entries set on top
// of the test's own environment; an entry "NAME" without '=' removes NAME.
bool start_program(program_run *run, const x_server *server, const std::string &path,
                   const std::vector<std::string> &args, const std::vector<std::string> &environment = {});
// The same, started in `directory` as its working directory.
bool start_program_in(program_run *run, const x_server *server, const std::string &directory,
                      const std::string &path, const std::vector<std::string> &args,
                      const std::vector<std::string> &environment = {});
// The working directory of a running program; empty when it has ended.
std::string program_directory(const program_run *run);

// Waits up to `timeout_ms` for the program to end. True with its exit code
// (0..255, or 128 + signal number) when it ended in time.
bool wait_for_exit(program_run *run, int timeout_ms, int *exit_code);
// The same, with the status as waitpid gives it (for WIFSIGNALED and the like).
bool wait_for_status(program_run *run, int timeout_ms, int *status);
bool still_running(const program_run *run);
void send_signal(const program_run *run, int signal_number);
// Kills the program if it still runs, and removes its output file.
void end_program(program_run *run);
std::string program_output(const program_run *run);
// How many events of one kind a run started with WAYLAND_DEBUG=client has
// received: "wl_keyboard", "leave" counts its "wl_keyboard@9.leave(" lines.
int events_received(const program_run &run, const std::string &interface, const std::string &event);
// The graphics modes that a saver built with fail_graphics_mode.c asked for,
// in order, from its output: "<driver> <width> <height> <v_w> <v_h>" each.
std::vector<std::string> graphics_mode_requests(const std::string &output);

// Waits up to `timeout_ms` until the program handles the signal (has a
// handler of its own for it); false if it ended or never did.
bool wait_for_signal_handler(const program_run *run, int signal_number, int timeout_ms);

// Whether the full-screen saver's single-instance lock in that runtime
// directory can be taken.
bool saver_lock_is_free(const std::string &runtime_dir);

// Whether a process group (a session's, after its teardown or a test's own
// ending of it) still has a process; its ended processes that came back to
// the test (a child subreaper's orphans) are reaped first.
bool session_processes_left(pid_t group);
// Reaps such processes until none of the group is left or `timeout_ms` have
// passed.
void reap_process_group(pid_t group, int timeout_ms);

// Runs a shell command; its exit code (-1 when it did not exit), and what it
// printed on standard output, trailing newlines removed.
int run_command(const std::string &command, std::string *output = nullptr);
// A path or word of the tests' own making in single quotes, for a command.
std::string shell_quoted(const std::string &text);
// A file's whole contents; empty when it cannot be read.
std::string file_bytes(const std::string &path);
// The Wine loader for a Windows executable's machine type, read from its PE
// header; empty when it is none of i386 or x86-64.
std::string wine_loader_for(const std::string &executable);
// Whether that loader runs on this machine (a 32-bit one may not).
bool wine_loader_runs(const std::string &loader);

// Runs a shell command with DISPLAY set to the server's; returns its exit code.
int run_on_display(const x_server &server, const std::string &command);
// Same, returning what the command printed (trailing newline removed).
std::string output_on_display(const x_server &server, const std::string &command);

struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // red, green, blue per pixel, rows top first
};

struct rgb {
    int red;
    int green;
    int blue;
};

// Reads a binary PPM (P6, maxval 255), as ImageMagick and grim write it.
bool parse_ppm(const std::string &data, rgb_image *image);

// A screenshot of the root window, or of one window given by id.
bool take_screenshot(const x_server &server, rgb_image *image, const std::string &window = "root");
bool save_screenshot(const x_server &server, const std::string &png_path, const std::string &window = "root");
rgb pixel_at(const rgb_image &image, int x, int y);
// Whether every pixel of the image has that colour (a desktop all there).
bool all_of_colour(const rgb_image &image, rgb colour);

// What a rectangle of a screenshot holds, seen as the rain: every colour of
// the rain is a shade of its ramp from black to pale green, or a blend of two.
struct rain_census {
    int lit = 0;        // non-black pixels
    int off_ramp = 0;   // lit pixels that are not a shade of green
    int brightest = 0;  // pale green-white pixels, near the feet of the columns
};
rain_census count_rain(const rgb_image &image, int left, int top, int width, int height);

// Where the pure red pixels of a rectangle are, and how many pixels are
// neither that red nor black.
struct notice_census {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int red = 0;
    int other = 0;
};
notice_census count_notice(const rgb_image &image, int left, int top, int width, int height);

// Polls `ready` every 20 ms until it holds or `timeout_ms` of real time have
// passed, counted on the monotonic clock: one look may take far longer than
// the pause between two (a screenshot, a program run under Wine).
template <typename Predicate>
bool wait_until(Predicate ready, int timeout_ms);
void sleep_ms(int milliseconds);

template <typename Predicate>
bool wait_until(Predicate ready, int timeout_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (ready())
            return true;
        sleep_ms(20);
    }
    return ready();
}

// Paths the build gives the tests.
std::string sorvane_path(void);
std::string default_windir(void);

#endif
