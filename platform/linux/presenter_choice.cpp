#include "presenter_choice.h"

#include <cstring>

static bool is_set(const char *value)
{
    return value != nullptr && value[0] != 0;
}

display_choice choose_display(const char *sorvane_display, const char *wayland_display)
{
    if (is_set(sorvane_display)) {
        if (std::strcmp(sorvane_display, "x11") == 0)
            return DISPLAY_X11;
        if (std::strcmp(sorvane_display, "wayland") == 0)
            return DISPLAY_WAYLAND_ONLY;
        return DISPLAY_CHOICE_UNKNOWN;
    }
    return is_set(wayland_display) ? DISPLAY_WAYLAND_IF_OFFERED : DISPLAY_X11;
}

bool full_screen_letter(const std::string &command_line)
{
    const std::size_t letter = !command_line.empty() && (command_line[0] == '-' || command_line[0] == '/') ? 1 : 0;
    return letter < command_line.size() && (command_line[letter] == 's' || command_line[letter] == 'S');
}
