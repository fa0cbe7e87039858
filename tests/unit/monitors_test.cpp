// The monitors as our Win32 stand-in reports them, on a private Xvfb split
// into two RandR monitors: the full-screen window spans the whole X screen,
// so that is the one monitor, and the shell covers nothing more. And the
// message loop's look without waiting, which handles the covers' messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "xvfb_server.h"

namespace {

xvfb_server server;

class x_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(start_xvfb(&server, {"1280x480x16"}));
        setenv("DISPLAY", server.display.c_str(), 1);
        ASSERT_EQ(std::system("xrandr --setmonitor left 640/169x480/127+0+0 screen >/dev/null && "
                              "xrandr --setmonitor right 640/169x480/127+640+0 none"),
                  0);
    }
    void TearDown() override { stop_xvfb(&server); }
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new x_environment);

BOOL CALLBACK list_monitor(HMONITOR monitor, HDC dc, LPRECT area, LPARAM data)
{
    EXPECT_EQ(dc, nullptr);
    auto *found = reinterpret_cast<std::vector<std::pair<HMONITOR, RECT>> *>(data);
    found->push_back({monitor, *area});
    return TRUE;
}

void expect_area(const RECT &area, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(area.left, left);
    EXPECT_EQ(area.top, top);
    EXPECT_EQ(area.right, right);
    EXPECT_EQ(area.bottom, bottom);
}

TEST(StandInMonitors, TheWholeXScreenIsTheOnePrimaryMonitorWhateverItsRandRMonitors)
{
    std::vector<std::pair<HMONITOR, RECT>> found;
    ASSERT_TRUE(EnumDisplayMonitors(NULL, NULL, list_monitor, reinterpret_cast<LPARAM>(&found)));
    ASSERT_EQ(found.size(), 1u);
    expect_area(found[0].second, 0, 0, 1280, 480);

    const HMONITOR monitor = found[0].first;
    EXPECT_EQ(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), monitor);
    EXPECT_EQ(MonitorFromPoint(POINT{1279, 479}, MONITOR_DEFAULTTONULL), monitor);
    EXPECT_EQ(MonitorFromPoint(POINT{1280, 0}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-1, 0}, MONITOR_DEFAULTTONEAREST), monitor);

    MONITORINFO info;
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoA(monitor, &info));
    expect_area(info.rcMonitor, 0, 0, 1280, 480);
    expect_area(info.rcWork, 0, 0, 1280, 480);
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));

    // A clip gives the part of the monitor inside it, and nothing outside.
    found.clear();
    const RECT clip = {600, -10, 2000, 100};
    ASSERT_TRUE(EnumDisplayMonitors(NULL, &clip, list_monitor, reinterpret_cast<LPARAM>(&found)));
    ASSERT_EQ(found.size(), 1u);
    expect_area(found[0].second, 600, 0, 1280, 100);
    found.clear();
    const RECT beyond = {1280, 0, 1300, 10};
    ASSERT_TRUE(EnumDisplayMonitors(NULL, &beyond, list_monitor, reinterpret_cast<LPARAM>(&found)));
    EXPECT_TRUE(found.empty());
}

TEST(StandInMessageLoop, PeekMessageTakesWhatIsThereAndNeverWaits)
{
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, NULL, 0, 0, PM_REMOVE));
    PostQuitMessage(3);
    ASSERT_TRUE(PeekMessageA(&message, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&message, NULL, 0, 0, PM_REMOVE));
}

}  // namespace
