/*
 * Decides from the environment's values and the command line alone, without opening a display,
 * where a run is shown. SORVANE_DISPLAY outranks WAYLAND_DISPLAY, and an empty value counts as
 * unset throughout.
 */
#include "presenter_choice.h"

#include <cstdlib>
#include <cstring>

#include "host_command_line.h"

display_choice choose_display(const char *sorvane_display, const char *wayland_display)
{
    if (environment_value_set(sorvane_display)) {
        if (std::strcmp(sorvane_display, "x11") == 0)
            return DISPLAY_X11;
        if (std::strcmp(sorvane_display, "wayland") == 0)
            return DISPLAY_WAYLAND_ONLY;
        return DISPLAY_CHOICE_UNKNOWN;
    }
    return environment_value_set(wayland_display) ? DISPLAY_WAYLAND_IF_OFFERED : DISPLAY_X11;
}

bool full_screen_letter(const std::string &command_line)
{
    const std::size_t letter = !command_line.empty() && (command_line[0] == '-' || command_line[0] == '/') ? 1 : 0;
    return letter < command_line.size() && (command_line[letter] == 's' || command_line[letter] == 'S');
}

// Does not check which letter it is; the caller tests full_screen_letter first. In "/s 123" the
// letter is at 1, so the number is read from 3; "/saver" gives 0.
long window_after_letter(const std::string &command_line)
{
    const std::size_t letter = !command_line.empty() && (command_line[0] == '-' || command_line[0] == '/') ? 1 : 0;
    if (letter + 1 >= command_line.size() || (command_line[letter + 1] != ' ' && command_line[letter + 1] != ':'))
        return 0;
    return std::atoi(command_line.c_str() + letter + 2);
}

bool wayland_hack_wanted(int argc, const char *const *argv, const char *wayland_socket, const char *wayland_display,
                         const char *x_display, const char *xscreensaver_window)
{
    // A set socket settles the matter by the command line alone, whatever the display variables
    // say.
    if (environment_value_set(wayland_socket))
        return host_command_line(argc, argv);
    if (environment_value_set(x_display) || environment_value_set(xscreensaver_window))
        return false;
    return environment_value_set(wayland_display) && argc == 2 && is_root_option(argv[1]);
}
