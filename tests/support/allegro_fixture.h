// Allegro for unit tests: started once with its dummy system driver (no
// display), with a stand-in graphics driver that makes SCREEN_W and SCREEN_H
// read as a given mode's size while the rain is set up.
#ifndef SORVANE_TEST_ALLEGRO_FIXTURE_H
#define SORVANE_TEST_ALLEGRO_FIXTURE_H

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

inline void start_test_allegro(int color_depth)
{
    static bool started = false;
    if (!started) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }
    set_color_depth(color_depth);
}

// While alive, SCREEN_W and SCREEN_H give width and height.
struct pretend_screen_size {
    GFX_DRIVER driver{};
    GFX_DRIVER *previous;

    pretend_screen_size(int width, int height) : previous(gfx_driver)
    {
        driver.w = width;
        driver.h = height;
        gfx_driver = &driver;
    }
    ~pretend_screen_size() { gfx_driver = previous; }
    pretend_screen_size(const pretend_screen_size &) = delete;
    pretend_screen_size &operator=(const pretend_screen_size &) = delete;
};

#endif
