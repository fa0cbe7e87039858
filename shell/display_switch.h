// What a switch away from the full-screen saver means on this platform.
#ifndef SORVANE_DISPLAY_SWITCH_H
#define SORVANE_DISPLAY_SWITCH_H

// For how many frames after the start a switch away waits for a switch back
// before it ends the run: 0 where a switch away always means that another
// window took the display, more where taking the display itself makes the
// window system move the focus away from the saver and back.
extern const int SWITCH_SETTLE_FRAMES;

#endif
