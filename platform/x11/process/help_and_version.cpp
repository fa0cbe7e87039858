/*
 * Recognises a command line made of one exact word and prints the matching text on standard
 * output. The single function both decides and prints, and its result tells the caller whether the
 * command line has been dealt with or is still to be read as the saver's own. It keeps no state
 * and leaves its arguments unchanged, so a false result leaves nothing to undo.
 */
#include "help_and_version.h"

#include <cstdio>
#include <cstring>

// SORVANE_VERSION is the product version of the executable's version record.
static const char USAGE[] =
    "Usage: sorvane [-|/]s              full screen, until a key, the mouse or a switch away\n"
    "       sorvane [-|/]p WINDOW       preview inside the X window with that id\n"
    "       sorvane [-|/]c[:WINDOW]     settings dialog (there is nothing to set)\n"
    "       sorvane [-|/]a WINDOW       password notice (passwords are not supported)\n"
    "       sorvane -root               in the root window, as a display hack\n"
    "       sorvane -window-id WINDOW   in that window, as a display hack\n"
    "       sorvane --help | --version\n"
    "A falling digital rain, as a screen saver.\n"
    "\n"
    "The letter may follow a dash or a slash or stand alone, in either case; a window id\n"
    "may follow it after a blank or a colon, in decimal or in hexadecimal after 0x.\n"
    "Any other letter, or none, does nothing. With XSCREENSAVER_WINDOW set, nothing,\n"
    "-root or the letter s alone draws into the window it names, as xscreensaver\n"
    "starts its hacks (/saver or /s:5 is still the full-screen saver).\n"
    "The rain font is mrs2.ttf in the directory WINDIR names.\n"
    "On Wayland (WAYLAND_DISPLAY set), s covers every output itself where the\n"
    "compositor offers the layer shell, else runs through XWayland; SORVANE_DISPLAY=x11\n"
    "or =wayland forces one. With a locker's connection in WAYLAND_SOCKET (and the\n"
    "command lines XSCREENSAVER_WINDOW takes), or -root without an X display, the\n"
    "rain draws behind the locker or the desktop.\n"
    "\n"
    "Exit codes: 0 after a run, and after c or a; 255 when a run cannot start (with\n"
    "a message); 1 when there is nothing to show on: no X display, no Wayland\n"
    "compositor for -root on Wayland, the locker's rain or SORVANE_DISPLAY=wayland,\n"
    "or SORVANE_DISPLAY naming neither x11 nor wayland (with a message).\n"
    "See sorvane(6).\n";

bool answer_help_or_version(int argc, const char *const *argv)
{
    // The count includes the program's name, so 2 means one argument; testing it first also
    // guarantees that argv[1] is there to compare. "sorvane --help s" has a count of 3 and is
    // turned down here, without output.
    if (argc != 2)
        return false;
    // The comparison is exact and case-sensitive: "--Help" and "-help" match neither word and end
    // in the false branch.
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(USAGE, stdout);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::printf("sorvane %s\n", SORVANE_VERSION);
    else
        return false;
    return true;
}
