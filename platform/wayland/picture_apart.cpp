#include "picture_apart.h"

#include "viewporter-client.h"

// The subsurface takes no input: the pointer stays on the layer surface
// over all of the output, so that it enters once, has no image anywhere and
// its moves across the picture's edge are moves like any other.
static void make_picture_surface(wayland_session *session, wayland_output *record)
{
    record->picture_surface = wl_compositor_create_surface(session->compositor);
    wl_region *no_input = wl_compositor_create_region(session->compositor);
    wl_surface_set_input_region(record->picture_surface, no_input);
    wl_region_destroy(no_input);
    record->subsurface =
        wl_subcompositor_get_subsurface(session->subcompositor, record->picture_surface, record->surface);
    // Its frames are shown as they come, not with the layer surface's.
    wl_subsurface_set_desync(record->subsurface);
    record->picture_viewport = wp_viewporter_get_viewport(session->viewporter, record->picture_surface);
    record->backdrop_viewport = wp_viewporter_get_viewport(session->viewporter, record->surface);
}

// The black's buffer is the surface's size divided by a power of two that
// divides it: stretched by the compositor with no rounding at the far edges
// (one pixel stretched to 1920 by 1080 left the last rows uncovered on sway).
#define LARGEST_BACKDROP_SCALE 64

static int backdrop_scale(int width, int height)
{
    int scale = 1;
    while (scale < LARGEST_BACKDROP_SCALE && width % (2 * scale) == 0 && height % (2 * scale) == 0)
        scale *= 2;
    return scale;
}

bool show_picture_apart(wayland_session *session, wayland_output *record, int width, int height,
                        const picture_place &place)
{
    const int scale = backdrop_scale(width, height);
    // Zeroed: black.
    if ((record->backdrop.width != width / scale || record->backdrop.height != height / scale) &&
        !make_shm_buffers(&record->backdrop, session->shm, width / scale, height / scale))
        return false;
    if (record->picture_surface == nullptr)
        make_picture_surface(session, record);
    record->picture_apart = true;
    wp_viewport_set_destination(record->picture_viewport, place.width, place.height);
    // Takes effect with the layer surface's commit below.
    wl_subsurface_set_position(record->subsurface, place.left, place.top);
    wl_surface_set_buffer_scale(record->surface, 1);
    wp_viewport_set_destination(record->backdrop_viewport, width, height);
    wl_surface_attach(record->surface, record->backdrop.slots[0].buffer, 0, 0);
    wl_surface_damage_buffer(record->surface, 0, 0, record->backdrop.width, record->backdrop.height);
    wl_surface_commit(record->surface);
    return true;
}

void hide_picture_apart(wayland_output *record)
{
    if (record->picture_viewport != nullptr)
        wp_viewport_destroy(record->picture_viewport);
    if (record->subsurface != nullptr)
        wl_subsurface_destroy(record->subsurface);
    if (record->picture_surface != nullptr)
        wl_surface_destroy(record->picture_surface);
    // The layer surface's size is its buffer's again from its next commit.
    if (record->backdrop_viewport != nullptr)
        wp_viewport_destroy(record->backdrop_viewport);
    free_shm_buffers(&record->backdrop);
    record->picture_viewport = nullptr;
    record->subsurface = nullptr;
    record->picture_surface = nullptr;
    record->backdrop_viewport = nullptr;
    record->picture_apart = false;
}

wl_surface *picture_surface(const wayland_output *record)
{
    return record->picture_apart ? record->picture_surface : record->surface;
}
