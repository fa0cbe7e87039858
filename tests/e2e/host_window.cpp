// The tests' stand-in for the program that hosts a preview.
//   host_window WIDTH HEIGHT  opens a top-level window of that size filled
//                             with blue, prints its id in decimal and stays
//                             until killed or until the window is destroyed.
//   host_window --destroy ID  destroys the window ID (any client's), as a
//                             host does when it closes its preview.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

static int destroy_window(Display *display, const char *id_text)
{
    const Window id = std::strtoul(id_text, nullptr, 10);
    XDestroyWindow(display, id);
    XSync(display, False);
    return 0;
}

static int host(Display *display, int width, int height)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.background_pixel = DefaultVisual(display, screen)->blue_mask;
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window) {
            std::printf("%lu\n", window);
            std::fflush(stdout);
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            return 0;
        }
    }
}

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "host_window: cannot open the display\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--destroy") == 0)
        return destroy_window(display, argv[2]);
    if (argc == 3)
        return host(display, std::atoi(argv[1]), std::atoi(argv[2]));
    std::fprintf(stderr, "usage: host_window WIDTH HEIGHT | host_window --destroy ID\n");
    return 2;
}
