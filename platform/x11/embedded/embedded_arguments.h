// How a screen-saver host (xscreensaver, xsecurelock) asks for the rain in a
// window of its own: XSCREENSAVER_WINDOW in the environment, or xscreensaver's
// spellings on the command line, -root and -window-id / --window-id <id>.
// Read before WinMain sees the command line; everything else goes on to it.
#ifndef SORVANE_EMBEDDED_ARGUMENTS_H
#define SORVANE_EMBEDDED_ARGUMENTS_H

#define EMBEDDED_PROBLEM_SIZE 200

struct embedded_request {
    bool wanted = false;          // run in the host's window instead of WinMain
    bool root = false;            // into the root window of the default screen
    unsigned long window = 0;     // else into this window
    char problem[EMBEDDED_PROBLEM_SIZE] = "";  // set when a window id cannot be read
};

// `xscreensaver_window` is the value of XSCREENSAVER_WINDOW, or null. The
// run is wanted only as hosts start it: the first argument -root, --root,
// -window-id <id> or --window-id <id> (also written --window-id=<id>), with
// whatever follows it; or XSCREENSAVER_WINDOW set (not empty) and a host's
// command line (host_command_line.h: none, -root or --root, or the
// full-screen letter alone). Anywhere else these words are WinMain's to read. The last
// -window-id names the window; else XSCREENSAVER_WINDOW does; -root without
// it means the root window.
embedded_request read_embedded_request(int argc, const char *const *argv, const char *xscreensaver_window);

// Reads a window id written in decimal or as 0x hexadecimal, the whole text.
// False for anything else, and for ids no window can have.
bool read_window_id(const char *text, unsigned long *id);

#endif
