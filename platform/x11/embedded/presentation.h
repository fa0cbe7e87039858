// Showing the frame in the host's window: scaled to the window's size (see
// picture_fit.h) in the window's own pixels, black around it. The pixels go
// through shared memory (MIT-SHM) where the server offers it, else in the
// requests themselves (a remote display). The scaling is ours: letting the
// server scale (RENDER, a transform with the nearest filter) was measured
// beside it and cost more of the whole run (X server and us) at 1920x1080
// and at 3840x2160.
#ifndef SORVANE_PRESENTATION_H
#define SORVANE_PRESENTATION_H

#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "frame_scaler.h"

struct x_presentation {
    Display *display = nullptr;
    Window window = 0;
    XWindowAttributes attributes{};
    GC gc = nullptr;
    std::vector<std::uint32_t> colours;  // the window's pixel for each frame pixel
    frame_scaler scaler;
    XImage *image = nullptr;  // the place's pixels
    bool shared_memory = false;  // whether the server can read our memory
    XShmSegmentInfo segment{};
    std::vector<unsigned char> pixels;  // the image's pixels without shared memory
    int window_width = 0;
    int window_height = 0;
};

// Sets up for the window whose attributes are given. False, with nothing
// left to close, when its visual's pixels are of a size we cannot write.
bool open_presentation(x_presentation *presentation, Display *display, Window window,
                       const XWindowAttributes &attributes);

// Makes the buffers for the window's size; false when there is no memory
// for them. Allocates: only at the start and when the size changes.
bool size_presentation(x_presentation *presentation, int window_width, int window_height);

// Paints the window black around the picture (after a size change, or when
// the window was uncovered).
void paint_surround(const x_presentation *presentation);

// Shows the 640 by 480 frame given by its rows of 16-bit pixels.
void present_frame(x_presentation *presentation, const std::uint16_t *const *frame_rows);

void close_presentation(x_presentation *presentation);

#endif
