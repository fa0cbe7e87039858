// The window id on the command line, as X programs print them: besides the
// decimal number WinMain reads, a hexadecimal one after 0x or 0X. The
// start-up hands WinMain every id in decimal.
#ifndef SORVANE_PLATFORM_WINDOW_ID_ARGUMENT_H
#define SORVANE_PLATFORM_WINDOW_ID_ARGUMENT_H

#include <string>

enum window_id_reading {
    WINDOW_ID_READY,            // the command line is as WinMain should read it
    WINDOW_ID_OUT_OF_RANGE,     // the id is beyond what a window handle can hold: no preview
    WINDOW_ID_OUT_OF_RANGE_UNOWNED,  // the same, made 0: the dialog or notice shows without an owner
};

// Rewrites a hexadecimal window id in `command_line` (the arguments after the
// program's name) into decimal, where WinMain would read an id: after an
// optional dash or slash, a letter, then a blank or a colon. Like WinMain's
// reading, white space may come first, then a sign; the id ends at the first
// character that is not one of its digits, and the rest is left as it is.
// An id out of the range of an int is put, as typed, in `typed_id` after
// the letters that use their window: after p it is left alone (the preview
// has nowhere to draw); after c and a it becomes 0, a null owner: the dialog
// and the notice show without one and end with 0, as they end whether or
// not they could be shown. After any other letter it stands for no window
// and becomes 0 without a word.
window_id_reading prepare_window_id(std::string *command_line, std::string *typed_id);

#endif
