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
};

// Starts Xvfb with the screens given as geometries ("64x64x16"), screen 0
// first, and any further options of Xvfb's. False if it does not come up.
bool start_xvfb(xvfb_server *server, const std::vector<std::string> &screens,
                const std::vector<std::string> &options = {});
void stop_xvfb(xvfb_server *server);

#endif
