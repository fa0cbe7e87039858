// Windows moves the focus away from the saver only when another window takes
// it: a switch away ends the run at once, from its start on.
#include "../../shell/display_switch.h"

extern const int SWITCH_SETTLE_FRAMES = 0;
