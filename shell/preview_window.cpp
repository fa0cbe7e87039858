/*
 * Runs the rain in a child window of the host's window until that child is destroyed. The
 * off-screen bitmap and the rain are set up first, then the window is created and its messages are
 * pumped. From there a window timer drives the picture: each tick advances the rain and
 * invalidates the window, and the paint that follows draws into the shared back_buffer and copies
 * it out through GDI. Destroying the window posts the quit message that ends the loop, after which
 * the bitmap is freed.
 */
#include <allegro.h>
#include <winalleg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "../rain/rain_columns.h"
#include "../rain/rain_frame.h"
#include "saver_modes.h"
#include "system_failure.h"

#define PREVIEW_CLASS "sspreview"
#define PREVIEW_TIMER 1
#define PREVIEW_TICK_MS 15
#define PREVIEW_DEFAULT_SIZE 256

LRESULT CALLBACK preview_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        SetTimer(window, PREVIEW_TIMER, PREVIEW_TICK_MS, NULL);
        return 0;
    case WM_TIMER:
        // Timer messages do not pile up while the thread is busy, so late ticks slow the rain down
        // rather than make it jump. Nothing is erased before the paint, which avoids flicker.
        rain_step();
        InvalidateRect(window, NULL, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Raised only for the drawing call, as around rain_setup; rain_step runs with it at 0.
        preview_mode = 1;
        rain_draw();
        preview_mode = 0;
        set_palette_to_hdc(dc, _current_palette);
        draw_to_hdc(dc, back_buffer, 0, 0);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(window, PREVIEW_TIMER);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

static void register_preview_class(HINSTANCE instance)
{
    WNDCLASSA window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = preview_window_proc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(NULL, IDI_APPLICATION);
    window_class.hCursor = LoadCursorA(NULL, IDC_ARROW);
    window_class.hbrBackground = NULL;
    window_class.lpszMenuName = NULL;
    window_class.lpszClassName = PREVIEW_CLASS;
    RegisterClassA(&window_class);
}

// Without its window the preview would wait for messages that never come.
static void report_window_failure(HWND host_window)
{
    char message[128];
    // Read before any other system call can replace the error CreateWindowExA left.
    switch (GetLastError()) {
    // A WS_CHILD window must have a parent, so a NULL host_window ends here.
    case ERROR_TLW_WITH_WSCHILD:
        std::snprintf(message, sizeof message, "no host window for the preview (give its id after /p)");
        break;
    case ERROR_INVALID_WINDOW_HANDLE:
        std::snprintf(message, sizeof message, "the preview's host window %ld does not exist",
                      static_cast<long>(reinterpret_cast<INT_PTR>(host_window)));
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
        std::snprintf(message, sizeof message, "not enough memory for the preview window");
        break;
    default:
        std::snprintf(message, sizeof message, "cannot create the preview window in host window %ld (error %lu)",
                      static_cast<long>(reinterpret_cast<INT_PTR>(host_window)),
                      static_cast<unsigned long>(GetLastError()));
        break;
    }
    report_failure(message);
}

int run_preview(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window)
{
    if (previous_instance == NULL)
        register_preview_class(instance);

    int width = PREVIEW_DEFAULT_SIZE;
    int height = PREVIEW_DEFAULT_SIZE;
    if (host_window != NULL) {
        RECT client;
        // A client rectangle starts at 0,0, so right and bottom are its size: a host 152 wide and
        // 112 high gives a 152 by 112 buffer. If the call fails, the default 256 by 256 stays.
        if (GetClientRect(host_window, &client)) {
            width = client.right;
            height = client.bottom;
        }
    }

    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_window_title(SAVER_TITLE);
    set_palette(default_palette);
    set_gdi_color_format();
    // Must exist before the window does: UpdateWindow below sends WM_PAINT at once, and its
    // handler draws into this bitmap.
    back_buffer = create_bitmap(width, height);
    if (back_buffer == NULL) {
        char message[128];
        std::snprintf(message, sizeof message, "not enough memory for the preview's %d by %d back buffer", width,
                      height);
        report_failure(message);
        return -1;
    }

    preview_mode = 1;
    rain_setup();
    preview_mode = 0;

    HWND window = CreateWindowExA(0, PREVIEW_CLASS, NULL, WS_CHILD, 0, 0, width, height, host_window, NULL,
                                  instance, NULL);
    if (window == NULL) {
        report_window_failure(host_window);
        destroy_bitmap(back_buffer);
        back_buffer = NULL;
        return -1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    text_state = TEXT_READY;
    preview_mode = 0;
    destroy_bitmap(back_buffer);
    back_buffer = NULL;
    return static_cast<int>(message.wParam);
}
