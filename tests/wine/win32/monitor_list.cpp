// Lists the monitors of the session's virtual screen as Windows reports
// them, one line each, in EnumDisplayMonitors' order:
//   monitor LEFT TOP RIGHT BOTTOM primary|secondary
// then the virtual screen itself:
//   virtual LEFT TOP WIDTH HEIGHT
#include <windows.h>

#include <cstdio>

static BOOL CALLBACK print_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info))
        return TRUE;
    const RECT &box = info.rcMonitor;
    std::printf("monitor %ld %ld %ld %ld %s\n", box.left, box.top, box.right, box.bottom,
                (info.dwFlags & MONITORINFOF_PRIMARY) ? "primary" : "secondary");
    return TRUE;
}

int main()
{
    if (!EnumDisplayMonitors(NULL, NULL, print_monitor, 0))
        return 1;
    std::printf("virtual %d %d %d %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return 0;
}
