// Allegro's X11 port gives its window the icon in allegro_icon (XPM lines,
// char **), which holds the library's own logo until the program sets it;
// Windows would take the ALLEGRO_ICON resource instead. So decode that same
// resource here, before main and so before allegro_init creates the window.
// The variable is the library's (set, not defined here), so that the static
// library and the shared one both take it.
#include "allegro_icon.h"

#include <windows.h>

#include "icon_xpm.h"

static icon_xpm window_icon;

// One pixel of the icon's dark green, should the resource ever be unreadable.
static const char *const FALLBACK_ICON[] = {"1 1 1 1", "g c #0E3004", "g"};

static void *load_window_icon(void)
{
    if (load_icon_xpm("ALLEGRO_ICON", &window_icon))
        return const_cast<const char **>(window_icon.lines);
    return const_cast<const char **>(FALLBACK_ICON);
}

extern "C" {
extern void *allegro_icon;
}

static const bool window_icon_set = (allegro_icon = load_window_icon(), true);

void forget_allegro_icon(void)
{
    allegro_icon = nullptr;
}
