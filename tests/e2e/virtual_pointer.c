/* Gives a headless sway's seat a pointer: a seat without input devices
 * offers its clients no wl_pointer, so the tests' pointer commands
 * (swaymsg seat - cursor ...) would reach no one. Creates one virtual pointer,
 * says "ready" on standard output, and keeps it until the compositor goes or
 * the program is ended. */
#include <stdio.h>
#include <string.h>

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct globals {
    struct wl_seat *seat;
    struct zwlr_virtual_pointer_manager_v1 *manager;
};

static void add_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version)
{
    struct globals *found = data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && found->seat == NULL)
        found->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        found->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void remove_global(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {add_global, remove_global};

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    struct globals found = {NULL, NULL};
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &found);
    wl_display_roundtrip(display);
    if (found.seat == NULL || found.manager == NULL) {
        fprintf(stderr, "virtual_pointer: the compositor offers no seat or no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_manager_v1_create_virtual_pointer(found.manager, found.seat);
    if (wl_display_roundtrip(display) < 0)
        return 1;
    printf("ready\n");
    fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
