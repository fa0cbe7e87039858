// Black windows of our own over every monitor but the one the full-screen
// picture is on, for as long as the run lasts: what a second monitor shows
// (documents, mail) is hidden too. They are topmost, have no taskbar entry
// and never take the activation, so the saver's window keeps the keyboard
// and what ends the run stays the same. With one monitor there are none.
#ifndef SORVANE_MONITOR_COVERS_H
#define SORVANE_MONITOR_COVERS_H

#include <windows.h>

// Call once the graphics mode is set: the monitors are where that mode left
// them. A cover that cannot be made is left out; the run goes on.
void cover_other_monitors(HINSTANCE instance);

// Handles what the window system sends the covers (their painting above
// all). The covers live on the calling thread; call it once a frame.
void handle_cover_messages(void);

// Destroys every cover; the other monitors show their desktop again.
void remove_monitor_covers(void);

#endif
