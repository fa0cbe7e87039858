// A private Xvfb for the unit tests that need an X server, with one or more
// screens, on a display number of its own.
#ifndef SORVANE_XVFB_SERVER_H
#define SORVANE_XVFB_SERVER_H

#include <sys/types.h>

#include <string>
#include <vector>

struct xvfb_server {
    pid_t pid = -1;
    std::string display;  // ":N"
    bool number_held = false;  // killed, its display number kept from other servers
};

// Starts Xvfb with the screens given as geometries ("64x64x16"), screen 0
// first, and any further arguments of Xvfb's ("-extension", "MIT-SHM"). False
// if it does not come up.
bool start_xvfb(xvfb_server *server, const std::vector<std::string> &screens,
                const std::vector<std::string> &more_args = {});
void stop_xvfb(xvfb_server *server);
// Kills the server outright, as a crash would, and keeps its display number
// until stop_xvfb: its lock file names this process first, so that no
// server started beside it takes the number while the test still talks of
// the one that went (a client that tries the display again must find no
// server, not another test's).
void kill_xvfb(xvfb_server *server);

#endif
