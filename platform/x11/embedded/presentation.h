// Showing the frame in the host's window: scaled to the window's size (see
// picture_fit.h) in the window's own pixels, black around it; only the part
// of the window that the screen can show is drawn, so that a window far
// bigger than the screen costs no more than the screen. The pixels go
// through shared memory (MIT-SHM) where the server offers it, else in the
// requests themselves (a remote display). The scaling is ours: letting the
// server scale (RENDER, a transform with the nearest filter) was measured
// beside it and cost more of the whole run (X server and us) at 1920x1080
// and at 3840x2160. Where the picture is big, only the areas of the frame
// that changed since the last frame are scaled and sent (see
// frame_changes.h), unless most of it changed; the whole picture after
// anything that may have lost what was shown.
#ifndef SORVANE_PRESENTATION_H
#define SORVANE_PRESENTATION_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "frame_changes.h"
#include "frame_scaler.h"

struct x_presentation {
    Display *display = nullptr;
    Window window = 0;
    XWindowAttributes attributes{};
    GC gc = nullptr;
    std::vector<std::uint32_t> colours;  // the window's pixel for each frame pixel
    frame_scaler scaler;
    XImage *image = nullptr;  // the shown part's pixels; null when none is shown
    bool shared_memory = false;  // whether the server can read our memory
    XShmSegmentInfo segment{};
    std::vector<unsigned char> pixels;  // the image's pixels without shared memory
    int window_width = 0;
    int window_height = 0;
    picture_place visible;  // the part of the window that can be seen
    frame_changes changes;  // what changed since the last frame, where only that is sent
    bool send_changes = false;  // whether only what changed is sent, at this size
};

// Sets up for the window whose attributes are given. False, with nothing
// left to close, when nothing can be drawn in the window (it takes input
// only, or its visual's pixels are of a size we cannot write): `problem`
// then says why, in words that follow the window's name.
bool open_presentation(x_presentation *presentation, Display *display, Window window,
                       const XWindowAttributes &attributes, char *problem, std::size_t problem_size);

// Makes the buffers for the window's size, of which the area `visible` can
// be seen (see visible_part in window_watch.h); false when there is no
// memory for them. Allocates: only at the start and when the size or the
// visible part changes.
bool size_presentation(x_presentation *presentation, int window_width, int window_height,
                       const picture_place &visible);

// Paints the window black around the picture and sends it on at once (after
// a size change, or when the window was uncovered: where the window has no
// background, what lay under it shows until then).
void paint_surround(const x_presentation *presentation);

// The next frame is shown whole (what was shown may be lost: the window was
// uncovered).
void show_whole_picture_next(x_presentation *presentation);

// Shows the 640 by 480 frame given by its rows of 16-bit pixels.
void present_frame(x_presentation *presentation, const std::uint16_t *const *frame_rows);

void close_presentation(x_presentation *presentation);

#endif
