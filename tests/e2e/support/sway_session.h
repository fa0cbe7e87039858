// A private headless sway for the Wayland tests: started as an unprivileged
// user with a runtime directory of its own (sway refuses to run as root), so
// that tests run beside each other and beside a person's own session; its
// outputs, screenshots (grim), keys (wtype), pointer (sway's seat commands on
// a virtual pointer of the tests' own) and XWayland display, and a teardown
// that leaves no process or file behind.
#ifndef SORVANE_E2E_SWAY_SESSION_H
#define SORVANE_E2E_SWAY_SESSION_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e_support.h"

struct sway_output {
    std::string name;  // HEADLESS-1, HEADLESS-2, ... in the order sway makes them
    int width;         // the mode, in buffer pixels
    int height;
    int scale;
};

struct sway_options {
    std::vector<sway_output> outputs;  // laid out left to right
    bool xwayland = false;
    bool panel = false;  // swaybar on top of every output
    // A blue wallpaper (swaybg) on the background layer; without it sway
    // clears to grey.
    bool desktop = true;
    // The pointer's arrow hidden when still, for a client that does not
    // hide it itself (a locker's background takes no pointer).
    bool arrow_hidden = false;
};

struct sway_session {
    pid_t pid = -1;           // sway, while it runs
    pid_t group = -1;         // the process group sway leads, with its children and the tests' helpers
    std::string directory;    // the session's files: its configuration, its log
    std::string runtime_dir;  // XDG_RUNTIME_DIR, 0700, owned by sway's user
    std::string client_runtime_dir;  // the clients', the tests' user's own: the saver keeps its lock there
    std::string wayland_display;     // the socket's name in runtime_dir
    std::string ipc_socket;   // SWAYSOCK
    std::string x_display;    // ":N" of its XWayland, when enabled
    pid_t pointer_pid = -1;   // the virtual pointer that gives the seat its pointer
    std::string failure;      // why it did not start
};

// Starts sway and waits until it answers with every output in its mode and
// scale, showing its blue desktop and the magenta panel when asked, and
// XWayland taking connections when asked.
bool start_sway(sway_session *session, const sway_options &options);
// Ends everything the session started and removes its files.
void stop_sway(sway_session *session);
// The compositor gone at once, as in a crash: SIGKILL to sway alone.
void kill_sway(sway_session *session);
// sway stopped (SIGSTOP) until resumed (SIGCONT), as a compositor that hangs;
// true once it is seen stopped.
bool pause_sway(const sway_session &session);
void resume_sway(const sway_session &session);
// Why the session did not start, and sway's own log.
std::string sway_log(const sway_session &session);

// NAME=value entries for a client of the session (start_program's
// `environment`): a runtime directory of their own (sway's is not their
// user's), WAYLAND_DISPLAY as the socket's whole path, SWAYSOCK, and DISPLAY
// set to its XWayland or removed.
std::vector<std::string> sway_client_environment(const sway_session &session);
// The XWayland display as an x_server, for the X inspection helpers.
x_server xwayland_server(const sway_session &session);

// Runs a shell command as a client of the session; its exit code.
int run_in_session(const sway_session &session, const std::string &command, std::string *output = nullptr);
// `swaymsg <command>`: true when sway reports success.
bool swaymsg(const sway_session &session, const std::string &command);

// One output's picture in its buffer pixels (grim -o).
bool output_screenshot(const sway_session &session, const std::string &output, rgb_image *image);

// A key pressed and held for `hold_ms` (wtype -s), then released.
bool type_key(const sway_session &session, const std::string &key, int hold_ms = 100);
// The pointer put at a place of the layout (no motion event reaches a
// client), moved by a distance, a button (BTN_* name: "button1", or "button4"
// and "button5" for a scroll) pressed and released.
bool set_pointer(const sway_session &session, int x, int y);
bool move_pointer(const sway_session &session, int dx, int dy);
bool click_button(const sway_session &session, const std::string &button);

// A headless output added (its name, HEADLESS-N), one set to a mode and
// scale, one disabled as when unplugged.
bool add_output(const sway_session &session, std::string *name);
bool set_output_mode(const sway_session &session, const std::string &output, int width, int height, int scale);
bool disable_output(const sway_session &session, const std::string &output);
// Whether sway lists the output as active (get_outputs).
bool output_active(const sway_session &session, const std::string &output);

#endif
