// Linked into a test copy of the Windows saver with rain_shutdown wrapped (by
// its mangled name): the run's end, once its loop is over, takes ten
// seconds longer, and says on standard error when it begins, so that a test
// can see what is on the screen while the run ends, before its lock is
// released and its process is gone.
#include <windows.h>

#include <cstdio>

extern "C" void __real__Z13rain_shutdownv(void);

extern "C" void __wrap__Z13rain_shutdownv(void)
{
    std::fprintf(stderr, "the run ends\n");
    std::fflush(stderr);
    Sleep(10000);
    __real__Z13rain_shutdownv();
}
