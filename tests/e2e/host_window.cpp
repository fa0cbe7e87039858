// The tests' stand-in for the program that hosts a preview.
//   host_window WIDTH HEIGHT [DEPTH | no-background | input-only]
//                             opens a top-level window of that size at the
//                             screen's top left corner, filled with blue (of
//                             a TrueColor visual of that depth when given, a
//                             32-bit one with alpha among them; with no
//                             background, so that what was under it shows
//                             until it is drawn; or one that takes input
//                             only), prints its id in decimal and stays until
//                             killed or until the window is destroyed.
//   host_window --destroy ID  destroys the window ID (any client's), as a
//                             host does when it closes its preview.
//   host_window --move ID X Y moves the window ID to X,Y of its parent, as a
//                             window manager does (X and Y may be negative).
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

static int move_window(Display *display, const char *id_text, const char *x_text, const char *y_text)
{
    const Window id = std::strtoul(id_text, nullptr, 10);
    XMoveWindow(display, id, std::atoi(x_text), std::atoi(y_text));
    XSync(display, False);
    return 0;
}

static int host(Display *display, int width, int height, const char *variant)
{
    const int screen = DefaultScreen(display);
    const int depth = std::atoi(variant);
    const bool input_only = std::strcmp(variant, "input-only") == 0;
    XSetWindowAttributes attributes;
    attributes.background_pixel = DefaultVisual(display, screen)->blue_mask;
    XColor blue{};
    blue.blue = 0xFFFF;
    blue.flags = DoRed | DoGreen | DoBlue;
    // A colour-mapped screen has no blue mask: its blue is a cell of the map.
    if (attributes.background_pixel == 0 && XAllocColor(display, DefaultColormap(display, screen), &blue))
        attributes.background_pixel = blue.pixel;
    attributes.event_mask = StructureNotifyMask;
    unsigned long mask = CWEventMask;
    if (std::strcmp(variant, "no-background") == 0) {
        attributes.background_pixmap = None;
        mask |= CWBackPixmap;
    } else if (!input_only) {
        mask |= CWBackPixel;
    }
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
                      static_cast<unsigned>(height), 0, depth != 0 ? depth : CopyFromParent,
                      input_only ? InputOnly : InputOutput, visual, mask, &attributes);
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
    if (argc == 5 && std::strcmp(argv[1], "--move") == 0)
        return move_window(display, argv[2], argv[3], argv[4]);
    if (argc == 3 || argc == 4)
        return host(display, std::atoi(argv[1]), std::atoi(argv[2]), argc == 4 ? argv[3] : "");
    std::fprintf(stderr, "usage: host_window WIDTH HEIGHT [DEPTH | no-background | input-only] | "
                         "host_window --destroy ID | host_window --move ID X Y\n");
    return 2;
}
