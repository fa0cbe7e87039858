// Failure reports on Windows. A GUI program has no console, so the reason
// Allegro could not start goes in a message box, as Allegro's own messages
// do; the shorter reports of a run that ends early go to the debugger's
// channel and to standard error, which a caller may have redirected.
#include "../../shell/system_failure.h"

#include <allegro.h>
#include <winalleg.h>

#include <cstdio>

#include "../../shell/saver_title.h"

void report_failure(const char *message)
{
    char line[512];
    std::snprintf(line, sizeof line, "sorvane: %s\n", message);
    OutputDebugStringA(line);
    std::fputs(line, stderr);
}

void report_lock_failure(const char *message)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s: the single-instance lock cannot be made (error %lu)", message,
                  static_cast<unsigned long>(GetLastError()));
    report_failure(line);
}

// A Win32 mutex does not say which process holds it: the line names the
// mutex only.
void report_lock_held(void *lock, const char *message)
{
    (void)lock;
    char line[256];
    std::snprintf(line, sizeof line, "%s: another saver holds the single-instance lock, the mutex \"%s\"", message,
                  SAVER_TITLE);
    report_failure(line);
}

void report_font_missing(const char *file_name, const char *notice)
{
    char directory[MAX_PATH] = "";
    const DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    const bool known = length > 0 && length < sizeof directory;
    const bool at_root = known && directory[length - 1] == '\\';
    char line[MAX_PATH + 128];
    std::snprintf(line, sizeof line, "%s: cannot load the rain font \"%s%s%s\"", notice, known ? directory : "",
                  known && !at_root ? "\\" : "", file_name);
    report_failure(line);
}

void report_system_failure(void)
{
    char line[512];
    std::snprintf(line, sizeof line, "Cannot start Allegro: %s",
                  allegro_error[0] != 0 ? allegro_error : "no system driver");
    report_failure(line);
    MessageBoxA(NULL, line, SAVER_TITLE, MB_OK | MB_ICONERROR);
}
