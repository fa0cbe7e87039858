// Child windows, the message loop, timers and painting. (Being built: no
// window can be created yet, so the message loop ends at once.)
#include <allegro.h>
#include <winalleg.h>

// Zero is Win32's failure value, so a caller that checks the atom stops before it asks for a
// window.
ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class) { (void)window_class; return 0; }
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) { (void)instance; (void)name; return NULL; }
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) { (void)instance; (void)name; return NULL; }
// The rectangle is left as the caller passed it, so its fields hold sizes only if the caller set
// them beforehand.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect) { (void)window; (void)rect; return FALSE; }
HWND WINAPI CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID)
{
    return NULL;
}
BOOL WINAPI ShowWindow(HWND, int) { return FALSE; }
BOOL WINAPI UpdateWindow(HWND) { return FALSE; }
BOOL WINAPI DestroyWindow(HWND) { return FALSE; }
// A loop that runs while this returns nonzero ends on its first call, without dispatching
// anything.
BOOL WINAPI GetMessageA(LPMSG message, HWND, UINT, UINT)
{
    // Only these two fields are written, so the rest of the message keeps its old contents; wParam
    // is the exit code a WinMain customarily returns, here 0.
    message->message = WM_QUIT;
    message->wParam = 0;
    return FALSE;
}
BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; }
LRESULT WINAPI DispatchMessageA(const MSG *) { return 0; }
void WINAPI PostQuitMessage(int) {}
LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
// Zero means no timer was made, so no WM_TIMER follows.
UINT_PTR WINAPI SetTimer(HWND, UINT_PTR, UINT, TIMERPROC) { return 0; }
BOOL WINAPI KillTimer(HWND, UINT_PTR) { return FALSE; }
BOOL WINAPI InvalidateRect(HWND, const RECT *, BOOL) { return FALSE; }
HDC WINAPI BeginPaint(HWND, LPPAINTSTRUCT) { return NULL; }
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT *) { return FALSE; }

void set_gdi_color_format(void) {}
void set_palette_to_hdc(HDC, PALETTE) {}
void draw_to_hdc(HDC, BITMAP *, int, int) {}
