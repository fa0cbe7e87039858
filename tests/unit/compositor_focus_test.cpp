// Which window manager the full-screen run sees, read from the properties a
// manager leaves on a private Xvfb; which names are GNOME's compositor's, whose
// keyboard follows the X focus under XWayland; and that a plain X server,
// whatever its manager is called, never has the focus taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "compositor_focus.h"
#include "x_display.h"
#include "xvfb_server.h"

namespace {

xvfb_server server;

class x_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(start_xvfb(&server, {"640x480x24"}));
        setenv("DISPLAY", server.display.c_str(), 1);
    }
    void TearDown() override { stop_xvfb(&server); }
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new x_environment);

enum check_window { NO_CHECK, LIVE_CHECK, GONE_CHECK };

struct manager_case {
    const char *name;
    check_window check;
    const char *manager_name;  // set on the check window; nullptr: none
    const char *expected;
    bool gnomes;  // under XWayland the keyboard follows the X focus
};

void PrintTo(const manager_case &c, std::ostream *out)
{
    *out << c.name;
}

class ManagerName : public ::testing::TestWithParam<manager_case> {
};

TEST_P(ManagerName, IsReadFromTheCheckWindowOrIsEmpty)
{
    // The platform's own connection, whose errors it traps.
    Display *display = x_open_display();
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XDeleteProperty(display, root, check);
    if (GetParam().check != NO_CHECK) {
        Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        if (GetParam().manager_name != nullptr)
            XChangeProperty(display, manager, XInternAtom(display, "_NET_WM_NAME", False),
                            XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(GetParam().manager_name),
                            static_cast<int>(std::strlen(GetParam().manager_name)));
        XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&manager), 1);
        if (GetParam().check == GONE_CHECK)
            XDestroyWindow(display, manager);
    }
    XSync(display, False);

    EXPECT_EQ(window_manager_name(display), GetParam().expected);
    EXPECT_EQ(keyboard_follows_x_focus(display, true), GetParam().gnomes);
    // Xvfb is no XWayland: the focus is never taken, whatever the name.
    EXPECT_FALSE(x_server_is_xwayland(display));
    EXPECT_FALSE(keyboard_follows_x_focus(display, x_server_is_xwayland(display)));
}

INSTANTIATE_TEST_SUITE_P(
    Managers, ManagerName,
    ::testing::Values(manager_case{"None", NO_CHECK, nullptr, "", false},
                      manager_case{"Named", LIVE_CHECK, "Mutter", "Mutter", true},
                      manager_case{"GnomeShell", LIVE_CHECK, "GNOME Shell", "GNOME Shell", true},
                      manager_case{"MutterOnX11", LIVE_CHECK, "Mutter (x11)", "Mutter (x11)", true},
                      manager_case{"Sway", LIVE_CHECK, "sway", "sway", false},
                      manager_case{"NamedInUtf8", LIVE_CHECK, "Gnome \xc3\xa9", "Gnome \xc3\xa9", false},
                      manager_case{"Unnamed", LIVE_CHECK, nullptr, "", false},
                      manager_case{"CheckWindowGone", GONE_CHECK, "Mutter", "", false}),
    [](const ::testing::TestParamInfo<manager_case> &case_info) { return std::string(case_info.param.name); });

}  // namespace
