#include "embedded_arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x_display.h"

bool read_window_id(const char *text, unsigned long *id)
{
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    // strtoul would take a sign or blanks before the digits: ids have neither.
    if (!std::isxdigit(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, base);
    if (errno != 0 || *end != 0 || !plausible_x_id(value))
        return false;
    *id = value;
    return true;
}

// The letter WinMain would read: after one optional dash or slash, folded.
static int mode_letter(int argc, const char *const *argv)
{
    if (argc < 2)
        return 0;
    const char *cursor = argv[1];
    if (*cursor == '-' || *cursor == '/')
        cursor++;
    return std::tolower(static_cast<unsigned char>(*cursor));
}

static void take_id(embedded_request *request, const char *text, const char *where)
{
    if (text == nullptr) {
        std::snprintf(request->problem, sizeof request->problem, "%s needs a window id after it", where);
        return;
    }
    if (!read_window_id(text, &request->window))
        std::snprintf(request->problem, sizeof request->problem,
                      "%s \"%.60s\" is not a window id (decimal, or hexadecimal after 0x)", where, text);
}

embedded_request read_embedded_request(int argc, const char *const *argv, const char *xscreensaver_window)
{
    embedded_request request;
    bool root = false;
    const char *window_id = nullptr;
    const char *window_id_option = nullptr;
    for (int index = 1; index < argc; index++) {
        const char *arg = argv[index];
        if (std::strcmp(arg, "-root") == 0 || std::strcmp(arg, "--root") == 0) {
            root = true;
        } else if (std::strcmp(arg, "-window-id") == 0 || std::strcmp(arg, "--window-id") == 0) {
            window_id_option = arg;
            window_id = index + 1 < argc ? argv[++index] : nullptr;
        } else if (std::strncmp(arg, "--window-id=", 12) == 0) {
            window_id_option = "--window-id";
            window_id = arg + 12;
        }
    }
    const bool host_named_window = xscreensaver_window != nullptr;
    const int letter = mode_letter(argc, argv);
    request.wanted = root || window_id_option != nullptr || (host_named_window && (letter == 0 || letter == 's'));
    if (!request.wanted)
        return request;

    if (window_id_option != nullptr)
        take_id(&request, window_id, window_id_option);
    else if (host_named_window)
        take_id(&request, xscreensaver_window, "XSCREENSAVER_WINDOW");
    else
        request.root = true;
    return request;
}
