#include "wayland_outputs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "buffer_size.h"
#include "layer_shell.h"
#include "wayland_input.h"

// The namespace compositors may show for our surfaces.
#define LAYER_NAMESPACE "sorvane"
// Version 4 names the output.
#define OUTPUT_VERSION 4u
#define OUTPUT_NAME_VERSION 4u

extern "C" {

static void on_output_geometry(void *data, wl_output *output, std::int32_t x, std::int32_t y,
                               std::int32_t physical_width, std::int32_t physical_height, std::int32_t subpixel,
                               const char *make, const char *model, std::int32_t transform)
{
    (void)output, (void)x, (void)y, (void)physical_width, (void)physical_height, (void)subpixel, (void)make,
        (void)model;
    static_cast<wayland_output *>(data)->transform = transform;
}

static void on_output_mode(void *data, wl_output *output, std::uint32_t flags, std::int32_t width,
                           std::int32_t height, std::int32_t refresh)
{
    (void)output, (void)refresh;
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
        return;
    wayland_output *record = static_cast<wayland_output *>(data);
    record->mode_width = width;
    record->mode_height = height;
}

static void on_output_scale(void *data, wl_output *output, std::int32_t factor)
{
    (void)output;
    wayland_output *record = static_cast<wayland_output *>(data);
    if (factor != record->scale && record->configured)
        record->needs_sizing = true;
    record->scale = factor;
}

static void on_output_done(void *data, wl_output *output)
{
    (void)output;
    wayland_output *record = static_cast<wayland_output *>(data);
    record->described = true;
    if (record->session->showing)
        show_on_outputs(record->session);
}

static void on_output_name(void *data, wl_output *output, const char *name)
{
    (void)output;
    wayland_output *record = static_cast<wayland_output *>(data);
    std::snprintf(record->output_name, sizeof record->output_name, "%s", name);
}

static void on_output_description(void *data, wl_output *output, const char *description)
{
    (void)data, (void)output, (void)description;
}

static void on_layer_configure(void *data, zwlr_layer_surface_v1 *layer, std::uint32_t serial, std::uint32_t width,
                               std::uint32_t height)
{
    wayland_output *record = static_cast<wayland_output *>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    record->surface_width = static_cast<int>(std::min<std::uint32_t>(width, LARGEST_BUFFER_SIDE));
    record->surface_height = static_cast<int>(std::min<std::uint32_t>(height, LARGEST_BUFFER_SIDE));
    record->configured = true;
    record->needs_sizing = true;
    record->draw_now = true;
}

// The keyboard may have been on it: if the compositor gives it to no other
// surface of the run, the run ends as when another program takes it.
static void on_layer_closed(void *data, zwlr_layer_surface_v1 *layer)
{
    (void)layer;
    wayland_output *record = static_cast<wayland_output *>(data);
    record->unusable = true;
    keyboard_surface_closed(record->session, record->surface);
}

static void on_frame_shown(void *data, wl_callback *callback, std::uint32_t time)
{
    (void)time;
    wayland_output *record = static_cast<wayland_output *>(data);
    if (record->frame_callback == callback)
        record->frame_callback = nullptr;
    wl_callback_destroy(callback);
}

}  // extern "C"

static const wl_output_listener output_listener = {on_output_geometry, on_output_mode,  on_output_done,
                                                   on_output_scale,    on_output_name, on_output_description};
static const zwlr_layer_surface_v1_listener layer_listener = {on_layer_configure, on_layer_closed};
static const wl_callback_listener frame_listener = {on_frame_shown};

void add_output(wayland_session *session, std::uint32_t name, std::uint32_t version)
{
    std::unique_ptr<wayland_output> record(new wayland_output);
    record->session = session;
    record->name = name;
    record->version = std::min<std::uint32_t>(version, OUTPUT_VERSION);
    record->output =
        static_cast<wl_output *>(wl_registry_bind(session->registry, name, &wl_output_interface, record->version));
    wl_output_add_listener(record->output, &output_listener, record.get());
    // Before version 2 an output says neither its scale nor when it is done.
    record->described = record->version < 2;
    session->outputs.push_back(std::move(record));
    if (session->showing && session->outputs.back()->described)
        show_on_outputs(session);
}

static void hide_output(wayland_output *record)
{
    if (record->frame_callback != nullptr)
        wl_callback_destroy(record->frame_callback);
    record->frame_callback = nullptr;
    if (record->layer != nullptr)
        zwlr_layer_surface_v1_destroy(record->layer);
    record->layer = nullptr;
    if (record->surface != nullptr)
        wl_surface_destroy(record->surface);
    record->surface = nullptr;
    free_shm_buffers(&record->buffers);
    record->configured = false;
    forget_buffers(&record->history);
}

static void destroy_output(wayland_output *record)
{
    hide_output(record);
    if (record->version >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(record->output);
    else
        wl_output_destroy(record->output);
}

bool remove_output(wayland_session *session, std::uint32_t name)
{
    for (auto it = session->outputs.begin(); it != session->outputs.end(); ++it) {
        if ((*it)->name != name)
            continue;
        destroy_output(it->get());
        session->outputs.erase(it);
        return true;
    }
    return false;
}

void remove_all_outputs(wayland_session *session)
{
    for (auto &record : session->outputs)
        destroy_output(record.get());
    session->outputs.clear();
}

static void show_on_output(wayland_session *session, wayland_output *record)
{
    record->surface = wl_compositor_create_surface(session->compositor);
    record->layer = zwlr_layer_shell_v1_get_layer_surface(
        session->layer_shell, record->surface, record->output,
        session->background ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
        LAYER_NAMESPACE);
    zwlr_layer_surface_v1_add_listener(record->layer, &layer_listener, record);
    zwlr_layer_surface_v1_set_anchor(record->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                        ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                        ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                        ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(record->layer, 0, 0);
    // Over panels, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(record->layer, -1);
    // Exclusive (1): every key comes to us; none (0) for the display hack.
    zwlr_layer_surface_v1_set_keyboard_interactivity(record->layer, session->background ? 0 : 1);
    wl_surface_commit(record->surface);
}

bool output_wanted(const wayland_session *session, const wayland_output *record)
{
    return session->only_output == nullptr || record->version < OUTPUT_NAME_VERSION ||
           std::strcmp(record->output_name, session->only_output) == 0;
}

void show_on_outputs(wayland_session *session)
{
    session->showing = true;
    for (auto &record : session->outputs)
        if (record->described && record->surface == nullptr && !record->unusable &&
            output_wanted(session, record.get()))
            show_on_output(session, record.get());
}

// New buffers and scaler for the output's present size; false when they
// cannot be had.
static bool size_output(wayland_session *session, wayland_output *record)
{
    record->needs_sizing = false;
    buffer_size size;
    if (!output_buffer_size(record->surface_width, record->surface_height, record->scale, record->mode_width,
                            record->mode_height, record->transform, &size)) {
        std::fprintf(stderr, "sorvane: an output of %d by %d at scale %d cannot be shown\n", record->surface_width,
                     record->surface_height, record->scale);
        return false;
    }
    if (size.width != record->buffers.width || size.height != record->buffers.height ||
        record->buffers.memory == nullptr) {
        if (!make_shm_buffers(&record->buffers, session->shm, size.width, size.height)) {
            std::fprintf(stderr, "sorvane: not enough memory for the buffers of an output of %d by %d\n",
                         size.width, size.height);
            return false;
        }
        prepare_scaler(&record->scaler, size.shown_width, size.shown_height,
                       picture_place{0, 0, size.shown_width, size.shown_height});
        forget_buffers(&record->history);
    }
    wl_surface_set_buffer_scale(record->surface, std::max(record->scale, 1));
    return true;
}

static void damage_area(wayland_session *session, wayland_output *record, const picture_place &area)
{
    if (session->compositor_version >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(record->surface, area.left, area.top, area.width, area.height);
    } else {
        const int scale = std::max(record->scale, 1);
        wl_surface_damage(record->surface, area.left / scale, area.top / scale, (area.width + scale - 1) / scale + 1,
                          (area.height + scale - 1) / scale + 1);
    }
}

// Tells the compositor what differs from the buffer it shows: the changes
// since then, scaled, or all of the picture.
static void damage_changes(wayland_session *session, wayland_output *record)
{
    const change_list &changes = record->history.since_last;
    if (whole_picture(changes)) {
        damage_area(session, record, record->scaler.shown);
        return;
    }
    const picture_place &shown = record->scaler.shown;
    for (int index = 0; index < changes.count; index++) {
        picture_place area = scaled_area(record->scaler, changes.areas[index]);
        if (area.width == 0)
            continue;
        area.left += shown.left;
        area.top += shown.top;
        damage_area(session, record, area);
    }
}

// The buffer drawn last when the compositor has let it go (it misses the
// least), else any it does not hold; -1 when it holds both.
static int slot_to_draw(const wayland_output *record)
{
    const int last = record->history.last_slot;
    if (last >= 0 && !record->buffers.slots[last].busy)
        return last;
    return free_slot(record->buffers);
}

// The frame into a free buffer, shown at the surface's next commit: only
// what that buffer misses of it is drawn. A buffer drawn before keeps its
// black surround, and the compositor is told of what changed alone.
static bool draw_output(wayland_session *session, wayland_output *record)
{
    const int slot = slot_to_draw(record);
    if (slot < 0)
        return false;
    shm_buffers &buffers = record->buffers;
    const frame_scaler &scaler = record->scaler;
    wl_surface_attach(record->surface, buffers.slots[slot].buffer, 0, 0);
    if (record->history.last_slot < 0)
        damage_area(session, record, picture_place{0, 0, buffers.width, buffers.height});
    else
        damage_changes(session, record);
    unsigned char *pixels = slot_pixels(buffers, slot);
    redraw_slot(&record->history, slot, scaler, session->frame_rows, session->colours,
                pixels + static_cast<std::ptrdiff_t>(scaler.shown.top) * buffers.stride +
                    scaler.shown.left * BUFFER_BYTES_PER_PIXEL,
                buffers.stride);
    buffers.slots[slot].busy = true;
    if (record->frame_callback != nullptr)
        wl_callback_destroy(record->frame_callback);
    record->frame_callback = wl_surface_frame(record->surface);
    wl_callback_add_listener(record->frame_callback, &frame_listener, record);
    wl_surface_commit(record->surface);
    return true;
}

// Measured on sway (pixman renderer), the whole run: with the rain's usual
// frame, 57% of it changed in about 100 areas, drawing and damaging only the
// changes cost more than whole pictures (a quarter more at 1920x1080, a sixth
// at 3840x2160: the compositor's work grows with the damage's rectangles),
// while a still picture cost a tenth of whole ones. So only frames that
// changed little are drawn as their changes, others whole.
#define CHANGES_DRAWN_UP_TO_PERCENT 20

static bool changes_worth_drawing(const wayland_session *session)
{
    return session->changes_known && session->changes.changed_pixels * 100 <=
                                         static_cast<long>(CHANGES_DRAWN_UP_TO_PERCENT) * PICTURE_WIDTH *
                                             PICTURE_HEIGHT;
}

void draw_outputs(wayland_session *session, bool frame_due)
{
    for (auto &owned : session->outputs) {
        wayland_output *record = owned.get();
        if (record->unusable) {
            if (record->surface != nullptr)
                hide_output(record);
            continue;
        }
        if (record->surface == nullptr || !record->configured)
            continue;
        // Every output's buffers miss the new frame's changes, whether it is
        // drawn now or later.
        if (frame_due)
            note_frame_changes(&record->history, changes_worth_drawing(session) ? &session->changes : nullptr);
        if (record->needs_sizing && !size_output(session, record)) {
            record->unusable = true;
            hide_output(record);
            continue;
        }
        // An output the compositor does not show keeps its last frame's
        // callback: it gets no new frame until then. A configure is answered
        // as soon as a buffer is free.
        const bool unchanged = !record->history.since_last.whole && record->history.since_last.count == 0;
        if ((record->draw_now || (frame_due && !unchanged && record->frame_callback == nullptr)) &&
            draw_output(session, record))
            record->draw_now = false;
    }
}
