// The picture scaled by the compositor, where it can (compositor_scaling.h):
// the output's layer surface shows black, a small buffer stretched over the
// whole of it, and the 640 by 480 picture goes in a subsurface above it, stretched
// to its place. So each frame we draw and the compositor reads 640 by 480
// pixels, not the output's size.
#ifndef SORVANE_PICTURE_APART_H
#define SORVANE_PICTURE_APART_H

#include "wayland_session.h"

// Makes the subsurface when there is none, places the picture at `place`
// (logical pixels) and commits the layer surface black, `width` by `height`
// logical pixels. False when the black pixel's buffer cannot be had.
bool show_picture_apart(wayland_session *session, wayland_output *record, int width, int height,
                        const picture_place &place);

// Back to one surface that shows the whole output's buffer.
void hide_picture_apart(wayland_output *record);

// The surface the picture's buffers go to.
wl_surface *picture_surface(const wayland_output *record);

#endif
