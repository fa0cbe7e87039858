// The icon of Allegro's X11 window, from the ALLEGRO_ICON resource.
#ifndef SORVANE_PLATFORM_ALLEGRO_ICON_H
#define SORVANE_PLATFORM_ALLEGRO_ICON_H

// Allegro sets the icon again, colour by colour with a round trip to the
// X server for each, each time it resets its window, and it does so twice
// as the process ends, just before it destroys the window. Called once the
// program has no more use for the window, this spares the end those trips.
void forget_allegro_icon(void);

#endif
