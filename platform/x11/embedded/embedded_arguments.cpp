/*
 * Turns the command line and the value of XSCREENSAVER_WINDOW into one embedded_request.
 * read_embedded_request first asks host_asks whether the run is wanted, and if not returns at once
 * with the other fields at their defaults; otherwise it settles on one id text, or the root
 * window, and take_id parses the text through read_window_id. An id that cannot be read leaves
 * wanted true and a message in problem, so the caller has to look at problem before it uses
 * window.
 */
#include "embedded_arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_command_line.h"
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
    // strtoul reports an overflow only through errno and never clears it, so an old error would
    // reject a good id.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, base);
    // Decimal "12a" fails here because the conversion stops at the a; so does "a1", which passes
    // the digit test above but converts nothing. On failure *id keeps its old value.
    if (errno != 0 || *end != 0 || !plausible_x_id(value))
        return false;
    *id = value;
    return true;
}

static bool is_window_id_option(const char *arg)
{
    return std::strcmp(arg, "-window-id") == 0 || std::strcmp(arg, "--window-id") == 0;
}

static bool is_host_option(const char *arg)
{
    return is_root_option(arg) || is_window_id_option(arg) || std::strncmp(arg, "--window-id=", 12) == 0;
}

// Whether a host asks for the run: its option first on the command line, or
// its window in XSCREENSAVER_WINDOW with a command line that asks for
// nothing else.
static bool host_asks(int argc, const char *const *argv, bool host_named_window)
{
    if (argc >= 2 && is_host_option(argv[1]))
        return true;
    return host_named_window && host_command_line(argc, argv);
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
    const bool host_named_window = environment_value_set(xscreensaver_window);
    request.wanted = host_asks(argc, argv, host_named_window);
    if (!request.wanted)
        return request;

    // The host's options that follow the first: the last window id wins.
    const char *window_id = nullptr;
    const char *window_id_option = nullptr;
    for (int index = 1; index < argc; index++) {
        const char *arg = argv[index];
        if (is_window_id_option(arg)) {
            window_id_option = arg;
            // The id is stepped over, so it is not itself read as an option. As the last word the
            // option has no id: null then replaces even an id given earlier, and take_id reports
            // it missing.
            window_id = index + 1 < argc ? argv[++index] : nullptr;
        } else if (std::strncmp(arg, "--window-id=", 12) == 0) {
            window_id_option = "--window-id";
            window_id = arg + 12;
        }
    }
    if (window_id_option != nullptr)
        take_id(&request, window_id, window_id_option);
    else if (host_named_window)
        take_id(&request, xscreensaver_window, "XSCREENSAVER_WINDOW");
    else
        request.root = true;
    return request;
}
