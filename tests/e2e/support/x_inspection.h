// Looking at the saver's dialogs and message boxes on a test server: finding
// their windows, reading their properties and geometry, and drawing the text
// they should show the way they draw it, to look for it in a screenshot.
// Also the test's own X connection, for what a person's desktop would do: a
// host window to own a dialog, and the close request a window manager sends.
#ifndef SORVANE_E2E_X_INSPECTION_H
#define SORVANE_E2E_X_INSPECTION_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e_support.h"

struct x_client {
    void *display = nullptr;  // the Display, kept out of the tests' sight
};

bool connect_x_client(x_client *client, const x_server &server);
void disconnect_x_client(x_client *client);

// A plain mapped top-level window, such as a host program's; 0 on failure.
unsigned long create_host_window(x_client *client, int x, int y, int width, int height);

// WM_DELETE_WINDOW in a WM_PROTOCOLS client message, as a window manager
// sends it when its close box is clicked.
bool send_close_request(x_client *client, unsigned long window);

// The picture of a window's icon (the pixmap named by its WM_HINTS), in
// red, green and blue; false when it has none.
bool window_icon_image(x_client *client, unsigned long window, rgb_image *image);

// The top-level window of a process, by _NET_WM_PID; 0 if none shows within
// the time.
unsigned long wait_for_window_of(const x_server &server, pid_t pid, int timeout_ms);

struct window_box {
    int x = 0;  // on the root
    int y = 0;
    int width = 0;
    int height = 0;
};
bool window_geometry(const x_server &server, unsigned long window, window_box *box);

// A string property (WM_NAME, _NET_WM_NAME, WM_CLASS, ...) as xprop prints
// its value, or "" when the window lacks it.
std::string window_property(const x_server &server, unsigned long window, const std::string &name);
// The WM_TRANSIENT_FOR window, or 0 when unset.
unsigned long transient_for(const x_server &server, unsigned long window);

// One line of text as the dialogs draw it (their font, 8 points, and these
// 0xRRGGBB colours), on this server, by a helper process. `line` is cut to the line's box
// (ascent plus descent high, as the dialogs space their lines) and to the
// columns its ink covers from the pen position on (a control clips what
// lies left of it); `ink_left` is how far that starts right of the pen.
struct text_line_image {
    rgb_image line;
    int ink_left = 0;
    int advance = 0;  // how far the pen moves over the whole text
};
bool draw_dialog_text(const x_server &server, const std::string &text, unsigned background, unsigned foreground,
                      text_line_image *drawn);

// The dialog font's metrics: line height and average character width, as
// the dialogs compute their dialog units from them.
struct dialog_font_metrics {
    int height = 0;
    int char_width = 0;
};
bool measure_dialog_font(const x_server &server, dialog_font_metrics *metrics);

// Every place where `block` lies in `image`, pixel for pixel.
struct block_place {
    int x;
    int y;
};
std::vector<block_place> find_block(const rgb_image &image, const rgb_image &block);

// Whether a message box's `text`, drawn as the dialogs draw it, shows once on
// the screen, inside `window`; false with what is wrong in *why.
bool message_shows_once_in(const x_server &server, unsigned long window, const std::string &text, std::string *why);

#endif
