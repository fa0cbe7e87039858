// DialogBoxParamA, EndDialog and MessageBoxA against a private Xvfb: what
// reaches the dialog procedure, with which handles, and what comes back. A
// thread with an X connection of its own answers the dialogs as a person
// would, by keys and by the close request a window manager sends.
#include <gtest/gtest.h>

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "xvfb_server.h"

// fontconfig keeps the pointers inside its patterns as offsets, which the
// leak checker cannot follow; what Xft opens through it looks lost.
extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:libfontconfig.so\n";
}

namespace {

const char *SETTINGS_DIALOG = "ID_CONFIG_DLG";
const char *SETTINGS_CAPTION = "Sorvane - v0.1 Screensaver Setup";
const LPARAM INIT_PARAM = 1234;

xvfb_server server;

// The test's own connections ask about windows that may be gone.
int ignore_x_error(Display *, XErrorEvent *)
{
    return 0;
}

// One server for the whole run: the platform keeps its connection once it
// has opened it.
class x_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(start_xvfb(&server, {"640x480x24"}));
        setenv("DISPLAY", server.display.c_str(), 1);
        XSetErrorHandler(ignore_x_error);
    }
    void TearDown() override { stop_xvfb(&server); }
};

const ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new x_environment);

enum answer_kind { PRESS_KEY, REQUEST_CLOSE };

struct answer {
    answer_kind kind;
    KeySym key;  // for PRESS_KEY; a second key, if not 0, follows it
    KeySym then;
};

// The mapped top-level window with this name, or 0.
Window find_window(Display *display, const char *name)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned index = 0; index < count && found == 0; index++) {
        char *window_name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[index], &window_name) != 0 && window_name != nullptr &&
            std::strcmp(window_name, name) == 0 && XGetWindowAttributes(display, children[index], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[index];
        if (window_name != nullptr)
            XFree(window_name);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void send_key(Display *display, Window window, KeySym key)
{
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, key);
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, KeyPressMask, &event);
}

void send_close_request(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
}

// Waits for the window named `caption` to show, then answers it.
void answer_window(std::string caption, answer reply)
{
    Display *display = XOpenDisplay(server.display.c_str());
    if (display == nullptr)
        return;
    Window window = 0;
    for (int tries = 0; tries < 250 && window == 0; tries++) {
        window = find_window(display, caption.c_str());
        if (window == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (window != 0) {
        if (reply.kind == REQUEST_CLOSE) {
            send_close_request(display, window);
        } else {
            send_key(display, window, reply.key);
            if (reply.then != 0)
                send_key(display, window, reply.then);
        }
    }
    XCloseDisplay(display);
}

// Whether `window` is a window inside `ancestor`, asked when the procedure
// runs (the dialog's windows go with it).
bool window_inside(Window window, Window ancestor)
{
    Display *display = XOpenDisplay(server.display.c_str());
    if (display == nullptr)
        return false;
    bool inside = false;
    while (window != 0 && window != DefaultRootWindow(display) && !inside) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree(children);
        inside = parent == ancestor;
        window = parent;
    }
    XCloseDisplay(display);
    return inside;
}

// What the dialog procedure saw, and what it does.
struct procedure_call {
    HWND dialog;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool lparam_inside;  // lparam names a window inside the dialog
};
std::vector<procedure_call> calls;
INT_PTR end_result = 0;
bool end_in_init = false;
int nested_box_result = -1;  // what MessageBoxA returned inside the dialog, when asked for
bool show_nested_box = false;

INT_PTR CALLBACK recording_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    calls.push_back({dialog, message, wparam, lparam,
                     message == WM_COMMAND &&
                         window_inside(static_cast<Window>(lparam), reinterpret_cast<Window>(dialog))});
    if (message == WM_INITDIALOG && end_in_init) {
        EndDialog(dialog, end_result);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (show_nested_box) {
            std::thread answerer(answer_window, std::string("Nested"), answer{PRESS_KEY, XK_Escape, 0});
            nested_box_result = MessageBoxA(dialog, "A box over the dialog", "Nested", MB_OK);
            answerer.join();
        }
        EndDialog(dialog, end_result);
        return TRUE;
    }
    return FALSE;
}

class ModalDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        end_result = 0;
        end_in_init = false;
        show_nested_box = false;
        nested_box_result = -1;
    }

    // Shows the settings dialog, answered as `reply` says; its result.
    INT_PTR run_settings_dialog(answer reply)
    {
        std::thread answerer(answer_window, std::string(SETTINGS_CAPTION), reply);
        const INT_PTR result =
            DialogBoxParamA(GetModuleHandleA(NULL), SETTINGS_DIALOG, NULL, recording_proc, INIT_PARAM);
        answerer.join();
        return result;
    }
};

struct command_case {
    const char *name;
    answer reply;
    WORD id;
    bool from_default_button;  // lparam is the default button, which has the focus at first
};

void PrintTo(const command_case &c, std::ostream *out)
{
    *out << c.name;
}

class DialogCommand : public ModalDialogs, public ::testing::WithParamInterface<command_case> {
};

TEST_P(DialogCommand, ReachesTheProcedureAfterInitDialogAndEndDialogGivesTheResult)
{
    end_result = 77;
    EXPECT_EQ(run_settings_dialog(GetParam().reply), 77);

    ASSERT_EQ(calls.size(), 2u);
    const procedure_call &init = calls[0];
    EXPECT_EQ(init.message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_NE(init.dialog, nullptr);
    EXPECT_NE(init.wparam, 0u);  // the control that gets the focus: the default button
    EXPECT_EQ(init.lparam, INIT_PARAM);

    const procedure_call &command = calls[1];
    EXPECT_EQ(command.dialog, init.dialog);
    EXPECT_EQ(command.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(HIWORD(command.wparam), 0);  // notification code 0, as for a click
    EXPECT_EQ(LOWORD(command.wparam), GetParam().id);
    EXPECT_TRUE(command.lparam_inside) << "lparam is not a control of the dialog";
    EXPECT_EQ(command.lparam == static_cast<LPARAM>(init.wparam), GetParam().from_default_button);

    // Once ended, its handle names no running dialog.
    EXPECT_FALSE(EndDialog(init.dialog, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogCommand,
    ::testing::Values(command_case{"EnterClicksTheDefaultButton", {PRESS_KEY, XK_Return, 0}, IDOK, true},
                      command_case{"KeypadEnterToo", {PRESS_KEY, XK_KP_Enter, 0}, IDOK, true},
                      command_case{"SpaceClicksTheFocusedButton", {PRESS_KEY, XK_space, 0}, IDOK, true},
                      command_case{"EscapeClicksCancel", {PRESS_KEY, XK_Escape, 0}, IDCANCEL, false},
                      command_case{"TheCloseBoxClicksCancel", {REQUEST_CLOSE, 0, 0}, IDCANCEL, false},
                      command_case{"TabThenSpaceClicksTheNextButton", {PRESS_KEY, XK_Tab, XK_space}, IDCANCEL, false},
                      command_case{"EnterStaysWithTheDefaultButton", {PRESS_KEY, XK_Tab, XK_Return}, IDOK, true}),
    [](const ::testing::TestParamInfo<command_case> &case_info) { return std::string(case_info.param.name); });

TEST_F(ModalDialogs, EndDialogDuringInitDialogEndsItBeforeItShows)
{
    end_in_init = true;
    end_result = 5;
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(NULL), SETTINGS_DIALOG, NULL, recording_proc, 0), 5);
    EXPECT_EQ(calls.size(), 1u);
    Display *display = XOpenDisplay(server.display.c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(find_window(display, SETTINGS_CAPTION), 0u);
    XCloseDisplay(display);
}

TEST_F(ModalDialogs, AMessageBoxFromInsideTheDialogRunsItsOwnLoop)
{
    show_nested_box = true;
    end_result = 9;
    EXPECT_EQ(run_settings_dialog({PRESS_KEY, XK_Return, 0}), 9);
    EXPECT_EQ(nested_box_result, IDOK);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ModalDialogs, MissingTemplatesAndProceduresGiveMinusOne)
{
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(NULL), "NO_SUCH_DIALOG", NULL, recording_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(99), NULL, recording_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(NULL), SETTINGS_DIALOG, NULL, nullptr, 0), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(EndDialog(reinterpret_cast<HWND>(static_cast<INT_PTR>(12345)), 0));
}

TEST_F(ModalDialogs, AMessageBoxReturnsOkHoweverItIsClosed)
{
    const answer replies[] = {{PRESS_KEY, XK_Return, 0}, {PRESS_KEY, XK_Escape, 0}, {PRESS_KEY, XK_space, 0},
                              {REQUEST_CLOSE, 0, 0}};
    for (const answer &reply : replies) {
        std::thread answerer(answer_window, std::string("Box"), reply);
        EXPECT_EQ(MessageBoxA(NULL, "Text\nof two lines", "Box", MB_OK), IDOK);
        answerer.join();
    }
}

}  // namespace
