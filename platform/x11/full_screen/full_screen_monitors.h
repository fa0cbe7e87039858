// How the full-screen run's 640 by 480 screen reaches the display. The X
// server's video mode is never switched (our Allegro patches 06 and 07: the
// video-mode extension is left alone and the DGA drivers refuse), so
// Allegro's X11 full-screen driver covers the X screen with a black window
// and puts its 640 by 480 picture in the middle - on two monitors, across
// the seam. Allegro hands the putting of its screen on the window to a
// function a program may replace (_xwin_window_redrawer, in <xalleg.h>);
// ours shows the screen on every monitor instead (monitor_pictures.h), the
// same frame on each. The loop, its input and its endings are Allegro's as
// before: only the picture moves.
#ifndef SORVANE_FULL_SCREEN_MONITORS_H
#define SORVANE_FULL_SCREEN_MONITORS_H

// Call once, before any graphics mode is set, on the thread that will draw
// to the screen. Allegro also redraws from its input thread (its window
// uncovered); once our pictures are up that window is under them, and those
// calls are left alone.
void show_full_screen_on_every_monitor(void);

#endif
