/*
 * Opens and closes the connection to the Wayland compositor. Opening connects, listens to the
 * registry and makes two round trips, during which the registry's callbacks bind what the
 * compositor offers into the session. The session's null pointers then tell which required objects
 * are missing. Closing undoes however much of this was done, so the caller closes the session
 * after a failed opening too.
 */
#include "wayland_session.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/stat.h>

#include "frame_clock.h"
#include "printable_text.h"
#include "wayland_input.h"
#include "wayland_outputs.h"
#include "layer_shell.h"

// Version 4 damages in buffer pixels; 3 has the buffer scale.
#define COMPOSITOR_VERSION 4u
#define COMPOSITOR_LEAST_VERSION 3u
#define LAYER_SHELL_VERSION 4u

extern "C" {

// Runs while events are dispatched, during the opening's round trips and for whatever is announced
// later. The null checks keep the first compositor, shm and layer shell announced, while each
// output gets a record of its own.
static void on_global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                      std::uint32_t version)
{
    wayland_session *session = static_cast<wayland_session *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && session->compositor == nullptr &&
        version >= COMPOSITOR_LEAST_VERSION) {
        // Binding a version above the announced one is a protocol error, hence the smaller of the
        // two: an announced 6 is bound as 4, a 3 as 3. A 2 fails the test above, the pointer stays
        // null, and the opening reports wl_compositor as missing.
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
        // A background session takes no seats here, just as its surfaces ask for no keyboard.
        add_seat(session, name, version);
    }
}

static void on_global_remove(void *data, wl_registry *registry, std::uint32_t name)
{
    (void)registry;
    wayland_session *session = static_cast<wayland_session *>(data);
    // The registry numbers all globals in one series, so a name that was no output's is tried as a
    // seat's. For other globals neither call is meant to find a record.
    if (!remove_output(session, name))
        remove_seat(session, name);
}

}  // extern "C"

static const wl_registry_listener registry_listener = {on_global, on_global_remove};

extern "C" {

static void on_sync_done(void *data, wl_callback *callback, std::uint32_t serial)
{
    (void)serial;
    *static_cast<bool *>(data) = true;
    // The callback fires once and is destroyed here, so round_trip destroys it itself only when it
    // leaves before the answer.
    wl_callback_destroy(callback);
}

}  // extern "C"

static const wl_callback_listener sync_listener = {on_sync_done};

// One round trip, as wl_display_roundtrip makes it, but the wait is a poll
// on the connection and on the stop signals' pipe: libwayland's own waits
// go on through signals, and a compositor that is stopped never answers.
static wayland_opening round_trip(wl_display *display)
{
    // The listener writes to this local through its address, so the callback must be gone before
    // the function returns.
    bool done = false;
    wl_callback *callback = wl_display_sync(display);
    if (callback == nullptr)
        return WAYLAND_GONE;
    wl_callback_add_listener(callback, &sync_listener, &done);
    wayland_opening result = WAYLAND_OPENED;
    while (!done) {
        // Looked at on every turn, so a signal that interrupts the poll or wakes it through the
        // pipe is seen before the next wait.
        if (stop_signal_came() != 0) {
            result = WAYLAND_STOPPED;
            break;
        }
        // Fails while events are still queued; they must be dispatched before a read can be
        // prepared. One of them may be the answer itself, so the loop's condition is tested again
        // before waiting.
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                result = WAYLAND_GONE;
                break;
            }
            continue;
        }
        // The sync request has to leave before its answer can be waited for. EAGAIN means the
        // socket is full: the poll then also waits for POLLOUT, and the next turn flushes the
        // rest.
        const bool unsent = wl_display_flush(display) < 0;
        if (unsent && errno != EAGAIN) {
            // A prepared read must end in a read or a cancel, on this way out too.
            wl_display_cancel_read(display);
            result = WAYLAND_GONE;
            break;
        }
        const short events = static_cast<short>(POLLIN | (unsent ? POLLOUT : 0));
        struct pollfd watched[2] = {{wl_display_get_fd(display), events, 0}, {stop_signal_fd(), POLLIN, 0}};
        const int ready = poll(watched, stop_signal_fd() >= 0 ? 2 : 1, -1);
        // An error or hangup also goes to the read, which then fails and ends the loop instead of
        // letting the poll return at once again and again.
        if (ready > 0 && (watched[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display) < 0) {
                result = WAYLAND_GONE;
                break;
            }
        } else {
            // The poll was interrupted, or woke for the pipe or for room to send: there is nothing
            // to read.
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            result = WAYLAND_GONE;
            break;
        }
    }
    if (!done)
        wl_callback_destroy(callback);
    return result;
}

// A connection handed over in WAYLAND_SOCKET, checked before libwayland
// takes it: it says nothing of a number it cannot read, and takes any
// descriptor it is given, standard error among them, whose messages then go
// to the compositor.
static bool handed_over_connection_usable(const char *value, char *why, std::size_t why_size)
{
    char *end = nullptr;
    errno = 0;
    const long fd = std::strtol(value, &end, 10);
    // All of the value must be a number: "7" passes, while "" and "7x" do not. The range is
    // checked before the cast to int below.
    if (end == value || *end != 0 || errno != 0 || fd < 0 || fd > INT_MAX) {
        char printable[64];
        printable_text(value, printable, sizeof printable);
        std::snprintf(why, why_size,
                      "WAYLAND_SOCKET must be the number of the file descriptor of a Wayland connection, not \"%s\"",
                      printable);
        return false;
    }
    struct stat status;
    // The order matters: fstat must succeed before status is read, and descriptors 0 to 2 are
    // refused whatever they are.
    const char *problem = fd <= 2 ? "a standard stream, not a Wayland connection"
                          : fstat(static_cast<int>(fd), &status) != 0 ? "which is not open"
                          : !S_ISSOCK(status.st_mode) ? "which is not a socket"
                                                      : nullptr;
    if (problem != nullptr) {
        std::snprintf(why, why_size, "WAYLAND_SOCKET names file descriptor %ld, %s", fd, problem);
        return false;
    }
    return true;
}

// Why no connection could be made to the compositor WAYLAND_DISPLAY names,
// as libwayland looks for it: a whole path, or a name in XDG_RUNTIME_DIR
// (wayland-0 when unset).
static void say_why_unreachable(int error, char *why, std::size_t why_size)
{
    const char *name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || name[0] == 0)
        name = "wayland-0";
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (name[0] != '/' && (runtime == nullptr || runtime[0] == 0)) {
        std::snprintf(why, why_size, "XDG_RUNTIME_DIR is not set, so the Wayland display cannot be found");
        return;
    }
    // For example, "wayland-1" with a runtime directory of "/run/user/1000" gives
    // "/run/user/1000/wayland-1"; a name starting with "/" is used as it is.
    const std::string path = name[0] == '/' ? std::string(name) : std::string(runtime) + "/" + name;
    char printable[160];
    printable_text(path.c_str(), printable, sizeof printable);
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISSOCK(status.st_mode))
        std::snprintf(why, why_size, "\"%s\" (WAYLAND_DISPLAY) is not a Wayland compositor's socket", printable);
    else
        std::snprintf(why, why_size, "no Wayland compositor answers at \"%s\" (WAYLAND_DISPLAY): %s", printable,
                      std::strerror(error));
}

// On every result but WAYLAND_OPENED, `why` holds a message for the user.
wayland_opening open_wayland_session(wayland_session *session, char *why, std::size_t why_size)
{
    // Read before connecting, because libwayland removes the variable from the environment;
    // afterwards the pointer is just compared with null.
    const char *handed_over = std::getenv("WAYLAND_SOCKET");
    if (handed_over != nullptr && !handed_over_connection_usable(handed_over, why, why_size))
        return WAYLAND_UNREACHABLE;
    session->display = wl_display_connect(nullptr);
    if (session->display == nullptr) {
        // Kept at once, since the calls that build the message may change errno.
        const int error = errno;
        if (handed_over != nullptr)
            std::snprintf(why, why_size, "the connection in WAYLAND_SOCKET cannot be used (%s)",
                          std::strerror(error));
        else
            say_why_unreachable(error, why, why_size);
        return WAYLAND_UNREACHABLE;
    }
    session->registry = wl_display_get_registry(session->display);
    wl_registry_add_listener(session->registry, &registry_listener, session);
    // The globals, then what the outputs and seats say of themselves.
    for (int trip = 0; trip < 2; trip++) {
        const wayland_opening answer = round_trip(session->display);
        if (answer == WAYLAND_STOPPED) {
            std::snprintf(why, why_size, "a stop signal came before the Wayland compositor answered");
            return answer;
        }
        if (answer != WAYLAND_OPENED) {
            const int error = wl_display_get_error(session->display);
            std::snprintf(why, why_size, "the Wayland compositor went while it was asked what it offers (%s)",
                          error != 0 ? std::strerror(error) : "connection closed");
            return WAYLAND_GONE;
        }
    }
    // The first one missing is named, so a compositor that lacks several is reported for the layer
    // shell.
    const char *missing = session->layer_shell == nullptr ? "the layer shell (zwlr_layer_shell_v1)"
                          : session->compositor == nullptr ? "wl_compositor version 3"
                          : session->shm == nullptr        ? "shared-memory buffers (wl_shm)"
                                                           : nullptr;
    if (missing != nullptr) {
        std::snprintf(why, why_size, "the Wayland compositor does not offer %s", missing);
        return WAYLAND_LACKING;
    }
    return WAYLAND_OPENED;
}

void close_wayland_session(wayland_session *session)
{
    if (session->display == nullptr)
        return;
    // The surfaces and buffers go before the globals they were made from.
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
    // Last, as the requests above need the connection. The reset after it clears the display
    // pointer, so closing again does nothing.
    wl_display_disconnect(session->display);
    *session = wayland_session{};
}
