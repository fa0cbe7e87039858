// Allegro's X11 full-screen drivers grab the keyboard as they take the
// display, and the grab moves the input focus away from the saver's window
// and back; the news of it reaches the saver a little after its first frames.
// Ten frames at the saver's pace hold it, with room to spare on a busy
// machine.
#include "../../../shell/display_switch.h"

extern const int SWITCH_SETTLE_FRAMES = 10;
