// The tests' stand-in for the program that hosts a preview.
//   host_window WIDTH HEIGHT [DEPTH]
//                             opens a top-level window of that size filled
//                             with blue (of a TrueColor visual of that depth
//                             when given, a 32-bit one with alpha among them),
//                             prints its id in decimal and stays until killed
//                             or until the window is destroyed.
//   host_window --destroy ID  destroys the window ID (any client's), as a
//                             host does when it closes its preview.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

static int destroy_window(Display *display, const char *id_text)
{
    const Window id = std::strtoul(id_text, nullptr, 10);
    XDestroyWindow(display, id);
    XSync(display, False);
    return 0;
}

static int host(Display *display, int width, int height, int depth)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.background_pixel = DefaultVisual(display, screen)->blue_mask;
    attributes.event_mask = StructureNotifyMask;
    unsigned long mask = CWBackPixel | CWEventMask;
    Visual *visual = CopyFromParent;
    XVisualInfo info;
    if (depth != 0) {
        if (!XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
            std::fprintf(stderr, "host_window: no TrueColor visual of depth %d\n", depth);
            return 1;
        }
        visual = info.visual;
        attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        attributes.background_pixel = info.blue_mask | ~(info.red_mask | info.green_mask | info.blue_mask);
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, depth != 0 ? depth : CopyFromParent, InputOutput, visual,
                      mask, &attributes);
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
    if (argc == 3 || argc == 4)
        return host(display, std::atoi(argv[1]), std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 0);
    std::fprintf(stderr, "usage: host_window WIDTH HEIGHT [DEPTH] | host_window --destroy ID\n");
    return 2;
}
