// Whether the compositor can scale the picture for us: the 640 by 480
// buffer shown through a viewport, its destination in the surface's
// (logical) pixels. Only where the picture's fit is a whole-number scale in
// buffer pixels (the compositor's nearest filter then makes the same square
// blocks as our own scaler), and where its place and size are whole logical
// pixels at the output's scale; elsewhere we scale it ourselves.
#ifndef SORVANE_COMPOSITOR_SCALING_H
#define SORVANE_COMPOSITOR_SCALING_H

#include "picture_fit.h"

// For an output buffer of `buffer_width` by `buffer_height` at output scale
// `scale` (below 1 counts as 1): the picture's place in logical pixels,
// true when the compositor can draw it exactly as we would.
bool compositor_can_scale(int buffer_width, int buffer_height, int scale, picture_place *logical_place);

#endif
