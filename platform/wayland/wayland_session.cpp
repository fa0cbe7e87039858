#include "wayland_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "wayland_input.h"
#include "wayland_outputs.h"
#include "layer_shell.h"

// Version 4 damages in buffer pixels; 3 has the buffer scale.
#define COMPOSITOR_VERSION 4u
#define COMPOSITOR_LEAST_VERSION 3u
#define LAYER_SHELL_VERSION 4u

extern "C" {

static void on_global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                      std::uint32_t version)
{
    wayland_session *session = static_cast<wayland_session *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && session->compositor == nullptr &&
        version >= COMPOSITOR_LEAST_VERSION) {
        session->compositor_version = std::min(version, COMPOSITOR_VERSION);
        session->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, session->compositor_version));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && session->shm == nullptr) {
        session->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && session->layer_shell == nullptr) {
        session->layer_shell_version = std::min(version, LAYER_SHELL_VERSION);
        session->layer_shell = static_cast<zwlr_layer_shell_v1 *>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, session->layer_shell_version));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        add_output(session, name, version);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !session->background) {
        add_seat(session, name, version);
    }
}

static void on_global_remove(void *data, wl_registry *registry, std::uint32_t name)
{
    (void)registry;
    wayland_session *session = static_cast<wayland_session *>(data);
    if (!remove_output(session, name))
        remove_seat(session, name);
}

}  // extern "C"

static const wl_registry_listener registry_listener = {on_global, on_global_remove};

bool open_wayland_session(wayland_session *session, char *why, std::size_t why_size)
{
    session->display = wl_display_connect(nullptr);
    if (session->display == nullptr) {
        std::snprintf(why, why_size, "no Wayland compositor to connect to (%s)", std::strerror(errno));
        return false;
    }
    session->registry = wl_display_get_registry(session->display);
    wl_registry_add_listener(session->registry, &registry_listener, session);
    // The globals, then what the outputs and seats say of themselves.
    if (wl_display_roundtrip(session->display) < 0 || wl_display_roundtrip(session->display) < 0) {
        std::snprintf(why, why_size, "the Wayland compositor went while it was asked what it offers");
        return false;
    }
    const char *missing = session->layer_shell == nullptr ? "the layer shell (zwlr_layer_shell_v1)"
                          : session->compositor == nullptr ? "wl_compositor version 3"
                          : session->shm == nullptr        ? "shared-memory buffers (wl_shm)"
                                                           : nullptr;
    if (missing != nullptr) {
        std::snprintf(why, why_size, "the Wayland compositor does not offer %s", missing);
        return false;
    }
    return true;
}

void close_wayland_session(wayland_session *session)
{
    if (session->display == nullptr)
        return;
    remove_all_outputs(session);
    remove_all_seats(session);
    // The layer shell can be told it is no longer used from version 3 on.
    if (session->layer_shell != nullptr && session->layer_shell_version >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(session->layer_shell);
    else if (session->layer_shell != nullptr)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(session->layer_shell));
    if (session->shm != nullptr)
        wl_shm_destroy(session->shm);
    if (session->compositor != nullptr)
        wl_compositor_destroy(session->compositor);
    if (session->registry != nullptr)
        wl_registry_destroy(session->registry);
    wl_display_disconnect(session->display);
    *session = wayland_session{};
}
