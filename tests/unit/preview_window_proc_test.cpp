// The preview's window procedure alone, with the calls it makes replaced by
// recorders: what each message makes it do, in which order, and what it
// returns.
#include <gtest/gtest.h>

#include <allegro.h>
#include <winalleg.h>

#include <string>
#include <vector>

#include "rain_frame.h"
#include "saver_modes.h"

namespace {

// The recorders compare and print these handles but never follow them as pointers. A handle the
// procedure mixes up shows in the log with its number, such as "window 7" in place of "preview".
const HWND PREVIEW = reinterpret_cast<HWND>(static_cast<INT_PTR>(4242));
const HDC PAINT_DC = reinterpret_cast<HDC>(static_cast<INT_PTR>(99));
// Differs from the 0 expected for the messages the procedure handles itself, so a row can tell
// that the default's result was passed on.
const LRESULT DEFAULT_RESULT = 1234;
// Serves for identity alone: no recorder reads pixels through it.
BITMAP *const PREVIEW_BUFFER = reinterpret_cast<BITMAP *>(static_cast<INT_PTR>(0x5000));

// The shared log. Each recorder appends one line, so the order of lines is the order of the
// procedure's calls. The test clears it before sending a message.
std::vector<std::string> calls;

std::string window_name(HWND window)
{
    return window == PREVIEW ? "preview" : "window " + std::to_string(reinterpret_cast<INT_PTR>(window));
}

std::string dc_name(HDC dc)
{
    return dc == PAINT_DC ? "dc" : "dc " + std::to_string(reinterpret_cast<INT_PTR>(dc));
}

}  // namespace

// The rain's state and operations, as far as the preview uses them.
int preview_mode = 0;
std::int32_t text_state = TEXT_READY;
BITMAP *back_buffer = nullptr;

void rain_step(void)
{
    calls.push_back("rain_step");
}

void rain_draw(void)
{
    // Writes down the mode as it stands during the drawing, which can't be seen afterwards: the
    // Paint row wants 1 here, while the test wants 0 again once the procedure has returned.
    calls.push_back("rain_draw preview_mode " + std::to_string(preview_mode));
}

// The calls the procedure makes.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC timer_proc)
{
    // A timer procedure would add a suffix to the line, and the Create row expects none, so the
    // ticks have to arrive as WM_TIMER messages.
    calls.push_back("SetTimer " + window_name(window) + " id " + std::to_string(id) + " every " +
                    std::to_string(elapse_ms) + " ms" + (timer_proc != nullptr ? " with a procedure" : ""));
    return id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    calls.push_back("KillTimer " + window_name(window) + " id " + std::to_string(id));
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    calls.push_back("InvalidateRect " + window_name(window) + (rect == nullptr ? " whole" : " part") +
                    (erase ? " erasing" : " not erasing"));
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    calls.push_back("BeginPaint " + window_name(window));
    *paint = PAINTSTRUCT();
    // The same context goes out through the structure and the return value, so the procedure may
    // use either.
    paint->hdc = PAINT_DC;
    return PAINT_DC;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint)
{
    // Prints the context found in the structure, not the constant, so "dc" shows that the
    // procedure handed back what BeginPaint filled in.
    calls.push_back("EndPaint " + window_name(window) + " " + dc_name(paint->hdc));
    return TRUE;
}

void set_palette_to_hdc(HDC dc, PALETTE palette)
{
    // Compares addresses, not colours: a copy of the current palette would be logged as another
    // palette.
    calls.push_back("set_palette_to_hdc " + dc_name(dc) +
                    (palette == _current_palette ? " current palette" : " another palette"));
}

void draw_to_hdc(HDC dc, BITMAP *bitmap, int x, int y)
{
    calls.push_back("draw_to_hdc " + dc_name(dc) + (bitmap == back_buffer ? " back_buffer" : " another bitmap") +
                    " at " + std::to_string(x) + "," + std::to_string(y));
}

void WINAPI PostQuitMessage(int exit_code)
{
    calls.push_back("PostQuitMessage " + std::to_string(exit_code));
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The message is logged in decimal: WM_ERASEBKGND, 0x14, reads 20 and WM_CLOSE, 0x10, reads
    // 16.
    calls.push_back("DefWindowProcA " + window_name(window) + " message " + std::to_string(message) + " " +
                    std::to_string(wparam) + " " + std::to_string(lparam));
    return DEFAULT_RESULT;
}

// What run_preview calls besides; these tests never run it.
void rain_setup(void) {}
void set_gdi_color_format(void) {}
void report_failure(const char *) {}
ATOM WINAPI RegisterClassA(const WNDCLASSA *) { return 0; }
HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) { return NULL; }
HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) { return NULL; }
BOOL WINAPI GetClientRect(HWND, LPRECT) { return FALSE; }
HWND WINAPI CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID)
{
    return NULL;
}
DWORD WINAPI GetLastError(void) { return 0; }
BOOL WINAPI ShowWindow(HWND, int) { return FALSE; }
BOOL WINAPI UpdateWindow(HWND) { return FALSE; }
BOOL WINAPI GetMessageA(LPMSG, HWND, UINT, UINT) { return FALSE; }
BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; }
LRESULT WINAPI DispatchMessageA(const MSG *) { return 0; }

namespace {

// One message and what must come of it. The member calls is the expected log; the variable of the
// same name outside is the recorded one.
struct message_case {
    const char *name;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::vector<std::string> calls;
    LRESULT result;
};

void PrintTo(const message_case &c, std::ostream *out)
{
    *out << c.name;
}

class PreviewWindowProc : public ::testing::TestWithParam<message_case> {
};

// Sends one message straight to the procedure, with no window or message loop behind it, then
// compares the whole log. An extra, missing or reordered call fails the row.
TEST_P(PreviewWindowProc, HandlesTheMessage)
{
    const message_case &c = GetParam();
    calls.clear();
    preview_mode = 0;
    back_buffer = PREVIEW_BUFFER;

    EXPECT_EQ(preview_window_proc(PREVIEW, c.message, c.wparam, c.lparam), c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(preview_mode, 0);
    back_buffer = nullptr;
}

// The OtherTimer row expects for id 7 just what Timer expects for id 1: the procedure doesn't look
// at the id.
INSTANTIATE_TEST_SUITE_P(
    Messages, PreviewWindowProc,
    ::testing::Values(
        message_case{"Create", WM_CREATE, 0, 0, {"SetTimer preview id 1 every 15 ms"}, 0},
        message_case{"Timer", WM_TIMER, 1, 0, {"rain_step", "InvalidateRect preview whole not erasing"}, 0},
        message_case{"OtherTimer", WM_TIMER, 7, 0, {"rain_step", "InvalidateRect preview whole not erasing"}, 0},
        message_case{"Paint",
                     WM_PAINT,
                     0,
                     0,
                     {"BeginPaint preview", "rain_draw preview_mode 1", "set_palette_to_hdc dc current palette",
                      "draw_to_hdc dc back_buffer at 0,0", "EndPaint preview dc"},
                     0},
        message_case{"Destroy", WM_DESTROY, 0, 0, {"KillTimer preview id 1", "PostQuitMessage 0"}, 0},
        message_case{"EraseBackground", WM_ERASEBKGND, 99, 0, {"DefWindowProcA preview message 20 99 0"},
                     DEFAULT_RESULT},
        message_case{"Close", WM_CLOSE, 3, 5, {"DefWindowProcA preview message 16 3 5"}, DEFAULT_RESULT}),
    [](const ::testing::TestParamInfo<message_case> &case_info) { return std::string(case_info.param.name); });

}  // namespace
