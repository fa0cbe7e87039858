#include "host_command_line.h"

#include <cstring>

bool environment_value_set(const char *value)
{
    return value != nullptr && value[0] != 0;
}

bool is_root_option(const char *arg)
{
    return std::strcmp(arg, "-root") == 0 || std::strcmp(arg, "--root") == 0;
}

// s or S after an optional dash or slash, and nothing after it.
static bool is_full_screen_letter_alone(const char *arg)
{
    if (*arg == '-' || *arg == '/')
        arg++;
    return (arg[0] == 's' || arg[0] == 'S') && arg[1] == 0;
}

bool host_command_line(int argc, const char *const *argv)
{
    if (argc <= 1)
        return true;
    return argc == 2 && (argv[1][0] == 0 || is_root_option(argv[1]) || is_full_screen_letter_alone(argv[1]));
}
