/*
 * Turns a seat's keyboard, pointer and touch events into one outcome, the session's input_ended
 * flag, which the frame loop checks. The registry's seats are bound by add_seat; each seat's
 * capabilities event then creates or releases its devices, whose listeners all get the
 * wayland_seat as their data. Losing the keyboard does not set the flag: enter and leave only
 * record where the keyboard is, and keyboard_taken_away counts the frames it stays away. A seat's
 * Wayland objects must be destroyed before its wayland_seat is freed, since the listeners point to
 * it.
 */
#include "wayland_input.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#include "ending_keys.h"

// The data must be the wayland_seat given to the listener. Only a flag is set, so nothing is torn
// down while libwayland is still dispatching.
static void end_by_input(void *data)
{
    static_cast<wayland_seat *>(data)->session->input_ended = true;
}

extern "C" {

// The modifier keys are told by what the keymap makes of each key, as the
// X11 run does: a layout or a virtual keyboard may give any key any meaning.
static void on_keymap(void *data, wl_keyboard *keyboard, std::uint32_t format, std::int32_t fd, std::uint32_t size)
{
    (void)keyboard;
    wayland_seat *seat = static_cast<wayland_seat *>(data);
    bool read = false;
    // mmap refuses a length of 0, so an empty keymap goes straight to the standard keys.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void *text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            read = read_modifier_keys(static_cast<const char *>(text), size, &seat->modifier_keys);
            munmap(text, size);
        }
    }
    // Covers another format, a failed mapping and a keymap that does not compile. As
    // read_modifier_keys leaves the set alone on failure, the keys of an earlier keymap would
    // otherwise stay in force.
    if (!read)
        standard_modifier_keys(&seat->modifier_keys);
    // The descriptor is ours to close whatever the format; without this each keymap event would
    // leak one.
    close(fd);
}

// The keys held as the keyboard comes to us were pressed before: not ours.
static void on_keyboard_enter(void *data, wl_keyboard *keyboard, std::uint32_t serial, wl_surface *surface,
                              wl_array *keys)
{
    (void)keyboard, (void)serial, (void)keys;
    wayland_seat *seat = static_cast<wayland_seat *>(data);
    // Stays true after a leave: it tells a keyboard that was lost from one that never came.
    seat->keyboard_came = true;
    seat->keyboard_on = true;
    seat->keyboard_surface = surface;
    seat->keyboard_away_frames = 0;
}

// Does not end the run by itself: a keyboard that comes back within the frames allowed by
// keyboard_taken_away resets the count.
static void on_keyboard_leave(void *data, wl_keyboard *keyboard, std::uint32_t serial, wl_surface *surface)
{
    (void)keyboard, (void)serial, (void)surface;
    wayland_seat *seat = static_cast<wayland_seat *>(data);
    seat->keyboard_on = false;
    seat->keyboard_surface = nullptr;
}

// A modifier or lock key alone does not end the run, as in the other runs.
static void on_key(void *data, wl_keyboard *keyboard, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
                   std::uint32_t state)
{
    (void)keyboard, (void)serial, (void)time;
    const wayland_seat *seat = static_cast<wayland_seat *>(data);
    // The range is tested first because bitset::test throws for a code of 768 or more; such a key
    // counts as an ordinary one. Pressing A (30) ends the run, left shift (42) does not under the
    // standard keys, and a release never does.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED && (key >= KEY_CODE_COUNT || !seat->modifier_keys.test(key)))
        end_by_input(data);
}

// Nothing to do, as on_key judges each key by its code and not by the modifiers' state. The
// handler still has to exist: libwayland aborts when an event arrives whose listener entry is
// null.
static void on_modifiers(void *data, wl_keyboard *keyboard, std::uint32_t serial, std::uint32_t depressed,
                         std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
{
    (void)data, (void)keyboard, (void)serial, (void)depressed, (void)latched, (void)locked, (void)group;
}

// Key repeat is left to the client in Wayland, and the first press has already decided.
static void on_repeat_info(void *data, wl_keyboard *keyboard, std::int32_t rate, std::int32_t delay)
{
    (void)data, (void)keyboard, (void)rate, (void)delay;
}

// Where the pointer comes onto a surface is the start, not a move: a
// pointer left anywhere when the run starts, or put back under a surface
// made or resized meanwhile, does not end it. Over the rain the pointer has
// no image, as in the X11 run: the compositor's arrow would sit on it.
static void on_pointer_enter(void *data, wl_pointer *pointer, std::uint32_t serial, wl_surface *surface,
                             wl_fixed_t x, wl_fixed_t y)
{
    (void)surface;
    // A null surface hides the pointer. The serial has to be that of this enter event, or the
    // compositor ignores the request, so it is sent anew at each enter.
    if (pointer != nullptr)
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    wayland_seat *seat = static_cast<wayland_seat *>(data);
    seat->pointer_entered = true;
    // Kept in whole pixels, so that a tremble within one pixel is no move: entering at 100.25
    // stores 100, a motion to 100.75 still gives 100, and one to 101 ends the run.
    seat->start_x = wl_fixed_to_int(x);
    seat->start_y = wl_fixed_to_int(y);
}

static void on_pointer_leave(void *data, wl_pointer *pointer, std::uint32_t serial, wl_surface *surface)
{
    (void)pointer, (void)serial, (void)surface;
    // Motion counts again only after the next enter has set a new starting point.
    static_cast<wayland_seat *>(data)->pointer_entered = false;
}

static void on_pointer_motion(void *data, wl_pointer *pointer, std::uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    (void)pointer, (void)time;
    const wayland_seat *seat = static_cast<wayland_seat *>(data);
    // Compared with the place of entry and not with the last motion, so a slow drift ends the run
    // as soon as it reaches another whole pixel.
    if (seat->pointer_entered && (wl_fixed_to_int(x) != seat->start_x || wl_fixed_to_int(y) != seat->start_y))
        end_by_input(data);
}

static void on_button(void *data, wl_pointer *pointer, std::uint32_t serial, std::uint32_t time,
                      std::uint32_t button, std::uint32_t state)
{
    (void)pointer, (void)serial, (void)time, (void)button;
    // Only the press counts: a button held since before the run can be let go without ending it.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        end_by_input(data);
}

// The wheel alone does not end the run, as in the other runs: a scroll
// leaves the position and the buttons as they were.
static void on_axis(void *data, wl_pointer *pointer, std::uint32_t time, std::uint32_t axis, wl_fixed_t value)
{
    (void)data, (void)pointer, (void)time, (void)axis, (void)value;
}

// Marks the end of a group of pointer events; each event is judged alone here, so groups do not
// matter.
static void on_pointer_frame(void *data, wl_pointer *pointer)
{
    (void)data, (void)pointer;
}

static void on_axis_source(void *data, wl_pointer *pointer, std::uint32_t source)
{
    (void)data, (void)pointer, (void)source;
}

static void on_axis_stop(void *data, wl_pointer *pointer, std::uint32_t time, std::uint32_t axis)
{
    (void)data, (void)pointer, (void)time, (void)axis;
}

static void on_axis_discrete(void *data, wl_pointer *pointer, std::uint32_t axis, std::int32_t discrete)
{
    (void)data, (void)pointer, (void)axis, (void)discrete;
}

// Sent from version 8 of the seat on, so not to a seat bound at 5 or lower; the entry fills the
// listener's last place.
static void on_axis_value120(void *data, wl_pointer *pointer, std::uint32_t axis, std::int32_t value120)
{
    (void)data, (void)pointer, (void)axis, (void)value120;
}

static void on_touch_down(void *data, wl_touch *touch, std::uint32_t serial, std::uint32_t time, wl_surface *surface,
                          std::int32_t id, wl_fixed_t x, wl_fixed_t y)
{
    (void)touch, (void)serial, (void)time, (void)surface, (void)id, (void)x, (void)y;
    // A touch has no resting position to compare with, so the first contact ends the run. Lifting,
    // moving and cancelling can only follow a contact, which is why their handlers do nothing.
    end_by_input(data);
}

static void on_touch_up(void *data, wl_touch *touch, std::uint32_t serial, std::uint32_t time, std::int32_t id)
{
    (void)data, (void)touch, (void)serial, (void)time, (void)id;
}

static void on_touch_motion(void *data, wl_touch *touch, std::uint32_t time, std::int32_t id, wl_fixed_t x,
                            wl_fixed_t y)
{
    (void)data, (void)touch, (void)time, (void)id, (void)x, (void)y;
}

static void on_touch_frame(void *data, wl_touch *touch)
{
    (void)data, (void)touch;
}

static void on_touch_cancel(void *data, wl_touch *touch)
{
    (void)data, (void)touch;
}

// Shape and orientation events begin with version 6, above the version seats are bound at.
static void on_touch_shape(void *data, wl_touch *touch, std::int32_t id, wl_fixed_t major, wl_fixed_t minor)
{
    (void)data, (void)touch, (void)id, (void)major, (void)minor;
}

static void on_touch_orientation(void *data, wl_touch *touch, std::int32_t id, wl_fixed_t orientation)
{
    (void)data, (void)touch, (void)id, (void)orientation;
}

}  // extern "C"

// The entries of these listeners are matched by position, so they must keep the order of the
// protocol's events. libwayland keeps the pointer and not a copy, hence objects that live as long
// as the program.
const wl_keyboard_listener ending_keyboard_listener = {on_keymap, on_keyboard_enter, on_keyboard_leave,
                                                       on_key,    on_modifiers,      on_repeat_info};
const wl_pointer_listener ending_pointer_listener = {
    on_pointer_enter, on_pointer_leave, on_pointer_motion, on_button,       on_axis,
    on_pointer_frame, on_axis_source,   on_axis_stop,      on_axis_discrete, on_axis_value120};
const wl_touch_listener ending_touch_listener = {on_touch_down,  on_touch_up,    on_touch_motion,
                                                 on_touch_frame, on_touch_cancel, on_touch_shape,
                                                 on_touch_orientation};

// Devices of a seat before version 3 cannot be released, only forgotten.
static void release_devices(wayland_seat *seat, std::uint32_t keep)
{
    // The release requests of keyboard, pointer and touch all came with version 3, so one test
    // serves the three. A release tells the compositor; a destroy only drops the object on our
    // side.
    const bool releasable = seat->version >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
    if ((keep & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && seat->keyboard != nullptr) {
        releasable ? wl_keyboard_release(seat->keyboard) : wl_keyboard_destroy(seat->keyboard);
        seat->keyboard = nullptr;
        // A keyboard unplugged was not taken by another program.
        seat->keyboard_came = false;
        // With no device left no leave event will come, so the state it would have cleared is
        // cleared here.
        seat->keyboard_on = false;
        seat->keyboard_surface = nullptr;
    }
    if ((keep & WL_SEAT_CAPABILITY_POINTER) == 0 && seat->pointer != nullptr) {
        releasable ? wl_pointer_release(seat->pointer) : wl_pointer_destroy(seat->pointer);
        seat->pointer = nullptr;
        seat->pointer_entered = false;
    }
    if ((keep & WL_SEAT_CAPABILITY_TOUCH) == 0 && seat->touch != nullptr) {
        releasable ? wl_touch_release(seat->touch) : wl_touch_destroy(seat->touch);
        seat->touch = nullptr;
    }
}

extern "C" {

// The event carries the full set of what the seat has now, not a difference, and may come again at
// any change. The null tests keep a device already held from being created twice, and what is
// missing from the set is released at the end.
static void on_capabilities(void *data, wl_seat *wayland, std::uint32_t capabilities)
{
    wayland_seat *seat = static_cast<wayland_seat *>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && seat->keyboard == nullptr) {
        seat->keyboard = wl_seat_get_keyboard(wayland);
        // In force until the keymap event arrives; it also replaces what the keymap of an earlier
        // keyboard left.
        standard_modifier_keys(&seat->modifier_keys);
        wl_keyboard_add_listener(seat->keyboard, &ending_keyboard_listener, seat);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && seat->pointer == nullptr) {
        seat->pointer = wl_seat_get_pointer(wayland);
        wl_pointer_add_listener(seat->pointer, &ending_pointer_listener, seat);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0 && seat->touch == nullptr) {
        seat->touch = wl_seat_get_touch(wayland);
        wl_touch_add_listener(seat->touch, &ending_touch_listener, seat);
    }
    release_devices(seat, capabilities);
}

static void on_seat_name(void *data, wl_seat *wayland, const char *name)
{
    (void)data, (void)wayland, (void)name;
}

}  // extern "C"

static const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

// Version 5 has every event the run reads.
#define SEAT_VERSION 5u

void add_seat(wayland_session *session, std::uint32_t name, std::uint32_t version)
{
    // The seat lives on the heap, so the address given to the listener stays good when
    // session->seats grows and moves its pointers.
    std::unique_ptr<wayland_seat> seat(new wayland_seat);
    seat->session = session;
    seat->name = name;
    // Binding above the version the compositor offers is a protocol error: an offer of 9 binds 5,
    // an offer of 2 binds 2.
    seat->version = std::min(version, SEAT_VERSION);
    seat->seat = static_cast<wl_seat *>(wl_registry_bind(session->registry, name, &wl_seat_interface, seat->version));
    wl_seat_add_listener(seat->seat, &seat_listener, seat.get());
    session->seats.push_back(std::move(seat));
}

// Lets go of the Wayland objects only; the caller frees the wayland_seat afterwards, when no
// listener can reach it any more.
static void destroy_seat(wayland_seat *seat)
{
    // Keeping no capability releases each device the seat still has.
    release_devices(seat, 0);
    if (seat->version >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat->seat);
    else
        wl_seat_destroy(seat->seat);
}

// False when the name belongs to no seat, so a caller can try it on other kinds of globals.
bool remove_seat(wayland_session *session, std::uint32_t name)
{
    for (auto it = session->seats.begin(); it != session->seats.end(); ++it) {
        if ((*it)->name != name)
            continue;
        destroy_seat(it->get());
        session->seats.erase(it);
        // The erase has made the iterator invalid, so the loop must not go on.
        return true;
    }
    return false;
}

void remove_all_seats(wayland_session *session)
{
    for (auto &seat : session->seats)
        destroy_seat(seat.get());
    session->seats.clear();
}

// Treats the closing of a surface as a leave for each seat whose keyboard was on it. As
// keyboard_came stays true, the count in keyboard_taken_away starts from here, unless the keyboard
// enters another surface. A null surface matches no seat.
void keyboard_surface_closed(wayland_session *session, wl_surface *surface)
{
    for (auto &seat : session->seats)
        if (seat->keyboard_on && surface != nullptr && seat->keyboard_surface == surface) {
            seat->keyboard_on = false;
            seat->keyboard_surface = nullptr;
        }
}

// Must be called once a frame, since each call counts as a frame away. With a limit of 10, the
// eleventh call in a row without the keyboard gives true. A seat whose keyboard never came is not
// counted, and a session without seats gives false.
bool keyboard_taken_away(wayland_session *session)
{
    bool taken = false;
    for (auto &seat : session->seats) {
        if (!seat->keyboard_came || seat->keyboard_on) {
            seat->keyboard_away_frames = 0;
            continue;
        }
        // No early return, so that the counts of the remaining seats advance in this frame too.
        if (++seat->keyboard_away_frames > KEYBOARD_AWAY_FRAMES)
            taken = true;
    }
    return taken;
}
