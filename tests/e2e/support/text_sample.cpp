// Draws a line of text as the saver's dialogs draw it, in a window of its
// own, for a test to take a screenshot of; or reports the dialog font's
// metrics. A process of its own for each sample: Xft's per-connection state
// goes stale when a connection closes and another opens in its place, which
// a test that starts a server per case would do.
//
//   text_sample measure                  prints "char_width height"
//   text_sample draw RRGGBB RRGGBB TEXT  prints "window pad advance height",
//                                        then keeps the window until its
//                                        standard input ends
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_look.h"

static XftFont *open_dialog_font(Display *display)
{
    return XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString, DIALOG_FONT_FAMILY, XFT_SIZE,
                       XftTypeDouble, static_cast<double>(DIALOG_FONT_POINTS), XFT_DPI, XftTypeDouble,
                       DIALOG_FONT_DPI, nullptr);
}

static int text_advance(Display *display, XftFont *font, const std::string &text)
{
    XGlyphInfo extents;
    XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8 *>(text.data()), static_cast<int>(text.size()),
                       &extents);
    return extents.xOff;
}

static void allocate_colour(Display *display, unsigned rgb, XftColor *colour)
{
    XRenderColor value;
    value.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
    value.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
    value.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    value.alpha = 0xFFFF;
    XftColorAllocValue(display, DefaultVisual(display, DefaultScreen(display)),
                       DefaultColormap(display, DefaultScreen(display)), &value, colour);
}

static int draw(Display *display, XftFont *font, unsigned background, unsigned foreground, const std::string &text)
{
    const int screen = DefaultScreen(display);
    const int pad = 8;
    const int advance = text_advance(display, font, text);
    const int height = font->ascent + font->descent;
    XftColor back, fore;
    allocate_colour(display, background, &back);
    allocate_colour(display, foreground, &fore);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = back.pixel;
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                        static_cast<unsigned>(advance + 4 * pad),
                                        static_cast<unsigned>(height + 2 * pad), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);
    XftDraw *drawing = XftDrawCreate(display, window, DefaultVisual(display, screen), DefaultColormap(display, screen));
    XftDrawStringUtf8(drawing, &fore, font, pad, pad + font->ascent, reinterpret_cast<const FcChar8 *>(text.data()),
                      static_cast<int>(text.size()));
    XSync(display, False);
    std::printf("%lu %d %d %d\n", window, pad, advance, height);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    XftDrawDestroy(drawing);
    XDestroyWindow(display, window);
    return 0;
}

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    XftFont *font = open_dialog_font(display);
    if (font == nullptr)
        return 3;
    int result = 1;
    if (argc == 2 && std::strcmp(argv[1], "measure") == 0) {
        const int width = text_advance(display, font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        std::printf("%d %d\n", (width + 26) / 52, font->ascent + font->descent);
        result = 0;
    } else if (argc == 5 && std::strcmp(argv[1], "draw") == 0) {
        result = draw(display, font, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 16)),
                      static_cast<unsigned>(std::strtoul(argv[3], nullptr, 16)), argv[4]);
    }
    XftFontClose(display, font);
    XCloseDisplay(display);
    return result;
}
