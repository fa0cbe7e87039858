/*
 * Looks at an X server from the outside: it makes windows and sends messages over Xlib, asks
 * xdotool, xwininfo and xprop about windows, and compares screenshots with text drawn by a
 * separate sampler process. message_shows_once_in joins most of it: the window's bounds, a picture
 * of the screen, the expected text as an image, and a search for that image. An x_client holds one
 * Xlib connection from connect to disconnect, while the queries through tools keep none. Images
 * are rows of three bytes a pixel, without padding between rows.
 */
#include "x_inspection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialog_look.h"


namespace {

// A window of the saver's may be gone by the time the test speaks to it.
int ignore_x_error(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    // Xlib's default handler would end the whole test process. Xlib ignores the value returned
    // here.
    return 0;
}

Display *open_display(const x_server &server)
{
    Display *display = XOpenDisplay(server.display.c_str());
    // The handler belongs to the process, not to this connection, so it also covers any other
    // display the test has open.
    if (display != nullptr)
        XSetErrorHandler(ignore_x_error);
    return display;
}

// The form xwininfo and xprop take after -id: 4194305 becomes "0x400001".
std::string hex_id(unsigned long window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// `at` and `block_at` are byte offsets of a pixel's first component, not pixel numbers, and are
// not checked against the images' ends.
bool same_pixel(const rgb_image &image, std::size_t at, const rgb_image &block, std::size_t block_at)
{
    return image.pixels[at] == block.pixels[block_at] && image.pixels[at + 1] == block.pixels[block_at + 1] &&
           image.pixels[at + 2] == block.pixels[block_at + 2];
}

}  // namespace

bool connect_x_client(x_client *client, const x_server &server)
{
    client->display = open_display(server);
    return client->display != nullptr;
}

// Takes a client whose connection failed, or one already disconnected, and does nothing then.
void disconnect_x_client(x_client *client)
{
    if (client->display != nullptr)
        XCloseDisplay(static_cast<Display *>(client->display));
    client->display = nullptr;
}

// Returns once the window is mapped. It belongs to the client's connection, so the server destroys
// it when the client disconnects.
unsigned long create_host_window(x_client *client, int x, int y, int width, int height)
{
    Display *display = static_cast<Display *>(client->display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                              0x336699);
    XStoreName(display, window, "host");
    // Selected before mapping, or the MapNotify waited for below could be missed. The same mask
    // brings other events too, such as ConfigureNotify, which the loop discards.
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSync(display, False);
    return window;
}

// Sends what a window manager sends when a window's close button is used. True means the event was
// sent, not that the window received it: an error for a window already gone is swallowed by
// ignore_x_error.
bool send_close_request(x_client *client, unsigned long window)
{
    Display *display = static_cast<Display *>(client->display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events that client selects.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

// Takes the first window xdotool lists for the process. No output parses as 0, which is no
// window's number, so the wait goes on; 0 is also the result on timeout.
unsigned long wait_for_window_of(const x_server &server, pid_t pid, int timeout_ms)
{
    unsigned long window = 0;
    wait_until(
        [&] {
            const std::string found = output_on_display(
                server, "xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
            window = std::strtoul(found.c_str(), nullptr, 10);
            return window != 0;
        },
        timeout_ms);
    return window;
}

// Reads four labelled lines of xwininfo's report and needs exactly four matches. The labels are
// matched with their case, so "Border width:" is not taken for "Width:". On false the box may be
// partly filled.
bool window_geometry(const x_server &server, unsigned long window, window_box *box)
{
    std::istringstream lines(output_on_display(server, "xwininfo -id " + hex_id(window) + " 2>/dev/null"));
    std::string line;
    int found = 0;
    const struct {
        const char *label;
        int *value;
    } fields[] = {{"Absolute upper-left X:", &box->x},
                  {"Absolute upper-left Y:", &box->y},
                  {"Width:", &box->width},
                  {"Height:", &box->height}};
    while (std::getline(lines, line))
        for (const auto &field : fields) {
            const std::size_t at = line.find(field.label);
            if (at != std::string::npos) {
                *field.value = std::atoi(line.c_str() + at + std::string(field.label).size());
                found++;
            }
        }
    return found == 4;
}

// The text after the first " = " as xprop prints it, a string still in its quotes: `WM_NAME =
// "host"` gives `"host"`. A property that is not set has no " = " and gives an empty string.
std::string window_property(const x_server &server, unsigned long window, const std::string &name)
{
    const std::string line =
        output_on_display(server, "xprop -id " + hex_id(window) + " -notype " + name + " 2>/dev/null");
    const std::size_t equals = line.find(" = ");
    return equals == std::string::npos ? std::string() : line.substr(equals + 3);
}

// xprop prints this property as "window id # 0x400001", without the " = " that window_property
// looks for. 0 when the window has no such property.
unsigned long transient_for(const x_server &server, unsigned long window)
{
    const std::string line =
        output_on_display(server, "xprop -id " + hex_id(window) + " -notype WM_TRANSIENT_FOR 2>/dev/null");
    const std::size_t hash = line.find("# ");
    return hash == std::string::npos ? 0 : std::strtoul(line.c_str() + hash + 2, nullptr, 16);
}

namespace {

// The text sampler, started on the server's display with its standard input
// and output on pipes.
struct sampler_run {
    pid_t pid = -1;
    int input = -1;   // its standard input
    int output = -1;  // its standard output
};

bool start_sampler(const x_server &server, const std::vector<std::string> &args, sampler_run *run)
{
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0)
        return false;
    if (pipe(from_child) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // Left open, this would have the sampler hold the writing end of its own standard input,
        // and it would never see that input end.
        close(to_child[1]);
        close(from_child[0]);
        setenv("DISPLAY", server.display.c_str(), 1);
        // The pointers borrow from `args`, which outlives the exec; execv does not change the
        // strings.
        std::vector<char *> argv{const_cast<char *>(SORVANE_TEXT_SAMPLE)};
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(SORVANE_TEXT_SAMPLE, argv.data());
        _exit(127);
    }
    close(to_child[0]);
    // With this copy closed, a sampler that dies gives end of file in first_line rather than a
    // wait for the time limit.
    close(from_child[1]);
    run->pid = pid;
    run->input = to_child[1];
    run->output = from_child[0];
    return pid > 0;
}

// Its first line of output, waiting up to ten seconds.
std::string first_line(const sampler_run &run)
{
    std::string line;
    struct pollfd waiting = {run.output, POLLIN, 0};
    char c;
    // Byte by byte, so nothing after the newline is taken. The ten seconds start anew for each
    // byte; at the limit or end of file, what has come so far is returned.
    while (poll(&waiting, 1, 10000) > 0 && read(run.output, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void end_sampler(sampler_run *run)
{
    // End of input is the sampler's signal to destroy its window and exit. It has five seconds
    // before SIGKILL, and either way it is reaped.
    close(run->input);
    close(run->output);
    if (!wait_until([&] { return waitpid(run->pid, nullptr, WNOHANG) == run->pid; }, 5000)) {
        kill(run->pid, SIGKILL);
        waitpid(run->pid, nullptr, 0);
    }
}

// Always six digits for a colour up to 0xffffff: 0x0000ff gives "0000ff", which the sampler reads
// back in base 16.
std::string hex_colour(unsigned rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

}  // namespace

// Has the sampler draw the text, takes a picture of its window and cuts out the text: as wide as
// its ink, as high as the font's line. False also for text without ink, such as spaces.
bool draw_dialog_text(const x_server &server, const std::string &text, unsigned background, unsigned foreground,
                      text_line_image *drawn)
{
    sampler_run sampler;
    if (!start_sampler(server, {"draw", hex_colour(background), hex_colour(foreground), text}, &sampler))
        return false;
    unsigned long window = 0;
    int pad = 0, advance = 0, line_height = 0;
    // The sampler prints this line after it has drawn and synchronised, so the text is there to be
    // photographed once the line arrives.
    const bool drawn_there =
        std::sscanf(first_line(sampler).c_str(), "%lu %d %d %d", &window, &pad, &advance, &line_height) == 4;
    rgb_image shot;
    // Taken before end_sampler, which makes the window go away.
    const bool shot_taken = drawn_there && take_screenshot(server, &shot, hex_id(window));
    end_sampler(&sampler);
    // The sampler makes its window this high: a line of 13 with a pad of 8 gives 29. Another
    // height means the picture is not of that window.
    if (!shot_taken || shot.height != line_height + 2 * pad)
        return false;

    // The columns the ink covers, against the corner's background; none left
    // of the pen, as a control clips its text there.
    int left = shot.width, right = -1;
    for (int y = 0; y < shot.height; y++)
        for (int x = pad; x < shot.width; x++) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                    static_cast<std::size_t>(x)) * 3;
            // Pixel 0, the top left corner, lies in the padding and so is plain background.
            if (!same_pixel(shot, at, shot, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    if (right < left)
        return false;
    // The pen starts at `pad`: with a pad of 8 and ink from column 9 to 60, ink_left is 1 and the
    // line is 52 wide.
    drawn->ink_left = left - pad;
    drawn->advance = advance;
    rgb_image &line = drawn->line;
    line.width = right - left + 1;
    line.height = line_height;
    line.pixels.clear();
    for (int y = pad; y < pad + line_height; y++) {
        const auto row = shot.pixels.begin() + (static_cast<long>(y) * shot.width + left) * 3;
        line.pixels.insert(line.pixels.end(), row, row + line.width * 3);
    }
    return true;
}

bool measure_dialog_font(const x_server &server, dialog_font_metrics *metrics)
{
    const std::string measured =
        output_on_display(server, std::string("'") + SORVANE_TEXT_SAMPLE + "' measure 2>/dev/null");
    // The sampler prints two numbers; if it fails to start or finds no font, they are missing and
    // the count is not 2.
    return std::sscanf(measured.c_str(), "%d %d", &metrics->char_width, &metrics->height) == 2 &&
           metrics->char_width > 0 && metrics->height > 0;
}

// Each place, row by row, where the block matches exactly in all its pixels; overlapping matches
// count separately. A 100x13 block in a 1920x1080 image is tried at 1821 x 1068 places, each left
// at its first differing pixel. A block larger than the image is found nowhere.
std::vector<block_place> find_block(const rgb_image &image, const rgb_image &block)
{
    std::vector<block_place> places;
    const auto index = [](int x, int y, int width) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    };
    for (int y = 0; y + block.height <= image.height; y++)
        for (int x = 0; x + block.width <= image.width; x++) {
            bool matches = true;
            for (int row = 0; row < block.height && matches; row++)
                for (int column = 0; column < block.width && matches; column++)
                    matches = same_pixel(image, index(x + column, y + row, image.width), block,
                                         index(column, row, block.width));
            if (matches)
                places.push_back({x, y});
        }
    return places;
}

// Searches the whole screen, not just the window, so a second copy elsewhere is a failure as well.
// The match is exact: text partly covered, or in another colour or font, counts as not shown.
bool message_shows_once_in(const x_server &server, unsigned long window, const std::string &text, std::string *why)
{
    window_box where;
    rgb_image shot;
    text_line_image drawn;
    // The order matters: the screen is photographed before draw_dialog_text opens a window with
    // the same text, which would otherwise count as another copy.
    if (!window_geometry(server, window, &where) || !take_screenshot(server, &shot) ||
        !draw_dialog_text(server, text, DIALOG_FACE_COLOUR, DIALOG_TEXT_COLOUR, &drawn)) {
        *why = "the window, the screen or the text could not be read";
        return false;
    }
    const std::vector<block_place> places = find_block(shot, drawn.line);
    if (places.size() != 1) {
        *why = "\"" + text + "\" shows " + std::to_string(places.size()) + " times on the screen";
        return false;
    }
    const block_place &at = places[0];
    // The text must lie wholly inside, though it may touch the edges: in a window at x = 100 and
    // 400 wide, a line of 60 may start anywhere from 100 to 440.
    if (at.x < where.x || at.y < where.y || at.x + drawn.line.width > where.x + where.width ||
        at.y + drawn.line.height > where.y + where.height) {
        *why = "\"" + text + "\" shows outside the window";
        return false;
    }
    return true;
}

// The position and width of a colour component in a pixel, from its mask.
static void mask_shape(unsigned long mask, int *shift, int *bits)
{
    *shift = 0;
    *bits = 0;
    // 0xf800 gives shift 11 and 5 bits. The test for 0 keeps an empty mask from looping for ever
    // and leaves it with 0 bits.
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        (*shift)++;
    }
    while (mask & 1) {
        mask >>= 1;
        (*bits)++;
    }
}

// Scales a component of any width to 0..255, rounding down: of 5 bits, 31 gives 255 and 16 gives
// 131. A mask without bits gives 0, as the division below would be by zero.
static int component(unsigned long pixel, unsigned long mask)
{
    int shift, bits;
    mask_shape(mask, &shift, &bits);
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<int>(value * 255 / ((1ul << bits) - 1));
}

// Follows the window's WM_HINTS to its icon pixmap and copies that as RGB. `image` is not touched
// until the pixmap has been read, so it keeps its content on false.
bool window_icon_image(x_client *client, unsigned long window, rgb_image *image)
{
    Display *display = static_cast<Display *>(client->display);
    XWMHints *hints = XGetWMHints(display, window);
    if (hints == nullptr)
        return false;
    const bool has_icon = (hints->flags & IconPixmapHint) != 0;
    // Copied out before the hints are freed; the pixmap itself lives in the server and is not
    // affected by that.
    const Pixmap icon = hints->icon_pixmap;
    XFree(hints);
    if (!has_icon)
        return false;
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    // Gives the size XGetImage needs, and fails if the pixmap is already gone.
    if (!XGetGeometry(display, icon, &root, &x, &y, &width, &height, &border, &depth))
        return false;
    XImage *picture = XGetImage(display, icon, 0, 0, width, height, AllPlanes, ZPixmap);
    if (picture == nullptr)
        return false;
    // A pixmap has no visual of its own, so its pixels are read by the default visual's colour
    // masks.
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels.clear();
    for (int row = 0; row < image->height; row++)
        for (int column = 0; column < image->width; column++) {
            const unsigned long pixel = XGetPixel(picture, column, row);
            image->pixels.push_back(static_cast<std::uint8_t>(component(pixel, visual->red_mask)));
            image->pixels.push_back(static_cast<std::uint8_t>(component(pixel, visual->green_mask)));
            image->pixels.push_back(static_cast<std::uint8_t>(component(pixel, visual->blue_mask)));
        }
    // Frees the pixel data along with the XImage.
    XDestroyImage(picture);
    return true;
}
