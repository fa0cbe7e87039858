/*
 * Picks the saver's mode from the first letter of the command line, in either case, and returns
 * that mode's exit code; an empty line or an unknown letter does nothing and returns 0.
 */
#include <allegro.h>
#include <winalleg.h>

#include <cstdlib>

#include "saver_modes.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command)
{
    (void)show_command;
    const char *cursor = command_line;

    if (*cursor == '-' || *cursor == '/')
        cursor++;
    int saver_mode_letter = static_cast<signed char>(*cursor);

    HWND host_window;
    // "/p:1234" and "/p 1234" both give window 1234, while "/s" alone takes the active window.
    // Testing the letter first keeps an empty line from being read past its end.
    if (saver_mode_letter != 0 && (cursor[1] == ' ' || cursor[1] == ':'))
        host_window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::atoi(cursor + 2)));
    else
        host_window = GetActiveWindow();

    saver_mode_letter = utolower(saver_mode_letter);
    switch (saver_mode_letter) {
    case 'a':
        return show_password_notice(instance, previous_instance, host_window);
    case 'c':
        return show_config_dialog(instance, previous_instance, host_window);
    case 'p':
        return run_preview(instance, previous_instance, host_window);
    case 's':
        return run_saver(instance, previous_instance, host_window);
    default:
        return 0;
    }
}
