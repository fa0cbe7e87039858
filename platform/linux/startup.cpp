// The program's start-up: catches the stop signals before anything else
// runs (process_stop_signals.h); answers --help and --version; stands in for
// the system in naming the Windows directory; runs the rain in a screen-saver
// host's window when started as a display hack (embedded_arguments.h), or in
// the background of a Wayland locker's outputs (wayland_hack.h); runs
// the full-screen mode on a Wayland compositor's outputs where one with a
// layer shell is there (presenter_choice.h); else has the full-screen run's
// screen shown on every monitor (full_screen_monitors.h) and hands WinMain
// the arguments after the program's name, joined by single blanks, as the
// Windows start-up code would, with a hexadecimal window id put in decimal,
// and returns its result as the exit code. An id no window handle can hold
// is named as typed: it ends the preview here, and the dialog and the notice
// show without an owner. Our code reports the memory it cannot have where it
// can go on; anywhere else the run ends here with a message.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <unistd.h>

#include "allegro_icon.h"
#include "embedded_run.h"
#include "full_screen_monitors.h"
#include "help_and_version.h"
#include "presenter_choice.h"
#include "printable_text.h"
#include "process_stop_signals.h"
#include "window_id_argument.h"
#include "windows_directory.h"
#include "wayland_hack.h"
#include "wayland_run.h"
#include "x_display.h"

// The exit handlers (Allegro's shutdown among them) wait for Allegro's
// threads; one stuck inside Xlib, as when memory ran out in the middle of a
// request, would keep the process, and the saver's lock, for good. They get
// a few seconds; then the process ends without them, with the same code.
#define EXIT_HANDLER_SECONDS 3

static volatile sig_atomic_t exit_code = 0;

extern "C" void on_exit_overdue(int signal_number)
{
    (void)signal_number;
    _exit(exit_code);
}

static int ending_with(int code)
{
    // Allegro's window outlives WinMain only to be taken down at exit.
    forget_allegro_icon();
    exit_code = code & 0xFF;
    std::signal(SIGALRM, on_exit_overdue);
    alarm(EXIT_HANDLER_SECONDS);
    return code;
}

// A stop signal that comes before its handler is in place ends the process
// by itself. The executable's pre-initialisers run before anything else in
// the process: before the constructors of the libraries it is linked with
// and its own. Only the dynamic loader's work comes earlier.
extern "C" void catch_stop_signals_first(int argc, char **argv, char **environment)
{
    (void)argc;
    (void)argv;
    (void)environment;
    catch_stop_signals_from_the_start();
}
__attribute__((section(".preinit_array"), used)) static void (*stop_signals_first)(int, char **, char **) =
    catch_stop_signals_first;

int main(int argc, char **argv)
{
    catch_lost_display();
    if (answer_help_or_version(argc, argv)) {
        leave_stop_signals_to_the_system();
        return 0;
    }
    try {
        set_default_windows_directory();
        if (wayland_hack_wanted(argc, argv, std::getenv("WAYLAND_SOCKET"), std::getenv("WAYLAND_DISPLAY"),
                                std::getenv("DISPLAY"), std::getenv("XSCREENSAVER_WINDOW")))
            return ending_with(run_wayland_hack(std::getenv("SWAYLOCK_PLUGIN_OUTPUT_NAME")));
        const embedded_request embedded =
            read_embedded_request(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
        if (embedded.wanted)
            return ending_with(run_embedded(embedded));
        std::string command_line;
        for (int index = 1; index < argc; index++) {
            if (index > 1)
                command_line += ' ';
            command_line += argv[index];
        }
        std::string typed_id;
        const window_id_reading id_reading = prepare_window_id(&command_line, &typed_id);
        if (!full_screen_letter(command_line)) {
            leave_stop_signals_to_the_system();
        } else {
            const display_choice display = choose_display(std::getenv("SORVANE_DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
            if (display == DISPLAY_CHOICE_UNKNOWN) {
                char printable[128];
                printable_text(std::getenv("SORVANE_DISPLAY"), printable, sizeof printable);
                std::fprintf(stderr, "sorvane: SORVANE_DISPLAY must be x11 or wayland, not \"%s\"\n", printable);
                return ending_with(1);
            }
            if (display != DISPLAY_X11) {
                // The host's window, as WinMain reads it, owns the boxes.
                const HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(window_after_letter(command_line)));
                const int result = run_wayland_full_screen(display == DISPLAY_WAYLAND_ONLY, owner);
                if (result != WAYLAND_RUN_NOT_OFFERED)
                    return ending_with(result);
            }
        }
        if (id_reading == WINDOW_ID_OUT_OF_RANGE) {
            std::fprintf(stderr, "sorvane: the window id %s is out of range\n", typed_id.c_str());
            return ending_with(255);
        }
        if (id_reading == WINDOW_ID_OUT_OF_RANGE_UNOWNED)
            std::fprintf(stderr, "sorvane: the window id %s is out of range; shown without an owner\n",
                         typed_id.c_str());
        show_full_screen_on_every_monitor();
        return ending_with(WinMain(GetModuleHandleA(NULL), NULL, command_line.data(), SW_SHOWNORMAL));
    } catch (const std::bad_alloc &) {
        std::fputs("sorvane: not enough memory\n", stderr);
        return ending_with(255);
    }
}
