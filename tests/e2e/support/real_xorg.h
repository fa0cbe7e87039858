// A real X server for one test: Xorg with Debian's dummy video driver, which
// offers what Xvfb lacks - RandR 1.2 outputs (DUMMY0 connected, DUMMY1..15
// free), XFree86-VidMode and DGA - and a mode list to switch in (1920x1080,
// 640x480 and the driver's own). Its display number is its own (-displayfd),
// its configuration and log lie in a directory of the test's, and it is torn
// down whole. It starts only where Xorg may run as the tests' user (as root
// here, with -novtswitch -sharevts).
#ifndef SORVANE_E2E_REAL_XORG_H
#define SORVANE_E2E_REAL_XORG_H

#include <string>

#include "e2e_support.h"

struct real_xorg {
    x_server server;        // for the other helpers: display, runtime directory
    std::string directory;  // xorg.conf, an empty xorg.conf.d, Xorg.log, its standard error
};

// Starts the server with DUMMY0 at 1920x1080, 24 bits. False with what Xorg
// said (its fatal error, else the end of its log) in *why.
bool start_real_xorg(real_xorg *xorg, std::string *why);
// Stops it (SIGKILL if SIGTERM does not do) and removes its directory, its
// runtime directory and what a killed server leaves in /tmp.
void stop_real_xorg(real_xorg *xorg);

// Turns on DUMMY1 at 1920x1080 right of DUMMY0, the screen widened to hold it.
bool add_right_monitor(const real_xorg &xorg);

// The modes in force, as a person would ask for them: the VidMode mode
// (`xvidtune -show`) and each connected output's line of `xrandr` with its
// mode marked '*'. Empty when either tool fails. Asked with `xrandr
// --current`: a plain query has the dummy driver probe its outputs, which
// sets their modes again and so undoes a VidMode switch.
std::string modes_in_force(const real_xorg &xorg);

// What an output's monitor shows: its area on the screen, as xrandr gives
// it, cut to the size of the VidMode mode in force. False when it has none.
bool output_area_shown(const real_xorg &xorg, const std::string &output, screen_rect *area);

#endif
