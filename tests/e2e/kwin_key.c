/* Types one key through KDE's compositor's own seat, as a keyboard would: its
 * fake-input protocol (org_kde_kwin_fake_input), which the compositor offers
 * to a client it trusts, or to any client when it runs with
 * KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. The key is pressed, held a moment and
 * released; exit code 0 once the compositor has taken both.
 *   kwin_key KEYCODE      (a Linux input code: 30 is KEY_A) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

enum { KEYBOARD_KEY_VERSION = 4, RELEASED = 0, PRESSED = 1 };

static void add_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version)
{
    struct org_kde_kwin_fake_input **fake_input = data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= KEYBOARD_KEY_VERSION)
        *fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, KEYBOARD_KEY_VERSION);
}

static void remove_global(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {add_global, remove_global};

int main(int argc, char **argv)
{
    char *end = NULL;
    const long code = argc == 2 ? strtol(argv[1], &end, 10) : -1;
    if (argc != 2 || *end != '\0' || code < 1 || code > 0x2ff) {
        fprintf(stderr, "usage: kwin_key KEYCODE\n");
        return 2;
    }
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "kwin_key: no Wayland display\n");
        return 1;
    }
    struct org_kde_kwin_fake_input *fake_input = NULL;
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &fake_input);
    if (wl_display_roundtrip(display) < 0 || fake_input == NULL) {
        fprintf(stderr, "kwin_key: the compositor offers no fake input (version %d) to this client\n",
                KEYBOARD_KEY_VERSION);
        return 1;
    }
    /* The compositor drops the events of a client that has not said who it is. */
    org_kde_kwin_fake_input_authenticate(fake_input, "Sorvane tests", "typing a key into the saver under test");
    org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code, PRESSED);
    if (wl_display_roundtrip(display) < 0)
        return 1;
    const struct timespec held = {0, 100 * 1000 * 1000};
    nanosleep(&held, NULL);
    org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code, RELEASED);
    return wl_display_roundtrip(display) < 0 ? 1 : 0;
}
