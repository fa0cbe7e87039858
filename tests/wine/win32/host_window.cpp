// The tests' stand-in for the program that hosts a preview, under Wine.
//   host_window WIDTH HEIGHT [X Y]
//                              opens a window with a client area of that size
//                              at the screen's top-left corner (or at X, Y),
//                              filled with blue; prints its HWND in decimal
//                              and runs until the window is destroyed, then
//                              exits 0.
//   host_window --destroy HWND tells such a host to destroy its window, as a
//                              host does when it closes its preview.
//   host_window --close HWND   asks any window to close (WM_CLOSE), as a
//                              host may ask the preview's own window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Only the thread that made a window may destroy it, so a host is asked.
#define HOST_DESTROY_YOURSELF (WM_APP + 1)

static LRESULT CALLBACK host_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case HOST_DESTROY_YOURSELF:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

static int host(int width, int height, int x, int y)
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = host_window_proc;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.hCursor = LoadCursorA(NULL, IDC_ARROW);
    window_class.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    window_class.lpszClassName = "sorvane_test_host";
    if (!RegisterClassA(&window_class))
        return 3;
    HWND window = CreateWindowExA(0, window_class.lpszClassName, "Preview host", WS_POPUP | WS_VISIBLE, x, y, width,
                                  height, NULL, NULL, window_class.hInstance, NULL);
    if (window == NULL)
        return 4;
    UpdateWindow(window);
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

static HWND window_from_text(const char *text)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(text, nullptr, 10)));
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--destroy") == 0)
        return PostMessageA(window_from_text(argv[2]), HOST_DESTROY_YOURSELF, 0, 0) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--close") == 0)
        return PostMessageA(window_from_text(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
    if (argc == 3 || argc == 5)
        return host(std::atoi(argv[1]), std::atoi(argv[2]), argc == 5 ? std::atoi(argv[3]) : 0,
                    argc == 5 ? std::atoi(argv[4]) : 0);
    std::fprintf(stderr, "usage: host_window WIDTH HEIGHT [X Y] | --destroy HWND | --close HWND\n");
    return 2;
}
