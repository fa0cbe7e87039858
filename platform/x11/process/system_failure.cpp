// Allegro 4.4 returns from a failed start without a word; say why on standard
// error. On X11 the usual cause is a display that cannot be opened.
#include "../../../shell/system_failure.h"

#include <allegro.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "named_mutex.h"
#include "x_display.h"

void report_failure(const char *message)
{
    std::fprintf(stderr, "sorvane: %s\n", message);
}

void report_lock_failure(const char *message)
{
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
        std::fprintf(stderr, "sorvane: %s: not enough memory for the single-instance lock\n", message);
    else
        std::fprintf(stderr, "sorvane: %s: no private place for the single-instance lock: %s\n", message,
                     lock_place_failure());
}

void report_lock_held(void *lock, const char *message)
{
    std::string holder_name;
    const long holder = mutex_holder(lock, &holder_name);
    char holder_text[128] = "the process that holds it cannot be seen";
    if (holder != 0)
        std::snprintf(holder_text, sizeof holder_text, "process %ld%s%s", holder, holder_name.empty() ? "" : ", ",
                      holder_name.c_str());
    std::fprintf(stderr, "sorvane: %s: another saver holds the single-instance lock \"%s\" (%s)\n", message,
                 mutex_lock_file(lock), holder_text);
}

// Why a font file that is there cannot be had: the system's reason when it
// cannot be opened, else the text layer cannot read it as a font.
static std::string font_failure(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    close(fd);
    return "not a font the text layer can read";
}

void report_font_missing(const char *file_name, const char *notice)
{
    std::string path = file_name;
    if (file_name[0] != '/') {
        char directory[4096];
        if (getcwd(directory, sizeof directory) != nullptr)
            path = std::string(directory) + (directory[1] != 0 ? "/" : "") + file_name;
    }
    std::fprintf(stderr, "sorvane: %s: cannot load the rain font \"%s\": %s\n", notice, path.c_str(),
                 font_failure(path.c_str()).c_str());
}

void report_system_failure(void)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        report_display_unavailable();
        return;
    }
    XCloseDisplay(display);
    std::fprintf(stderr, "sorvane: cannot start Allegro: %s\n",
                 allegro_error[0] != 0 ? allegro_error : "no system driver");
}
