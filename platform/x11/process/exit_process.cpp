#include <windows.h>

#include <unistd.h>

// As on Windows, the exit handlers registered with atexit do not run. Safe
// in a signal handler.
void WINAPI ExitProcess(UINT exit_code)
{
    _exit(static_cast<int>(exit_code));
}
