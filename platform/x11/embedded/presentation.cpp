#include "presentation.h"

#include <cstdio>
#include <cstdlib>

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "pixel_colours.h"
#include "x_display.h"

// Sending only what changed costs the comparison and a request an area:
// measured on Xvfb (us and the X server, the whole run), it was cheaper by a
// fifth at 4x (3840x2160) and dearer by a tenth at 2x (1920x1080); so it is
// done for pictures above twice 2x's area, and only while the changed areas
// are not most of the frame (mostly_changed).
#define CHANGES_FROM_PIXELS (2L * 1280 * 960)

static int native_byte_order(void)
{
    const std::uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char *>(&probe) == 1 ? LSBFirst : MSBFirst;
}

// The bits of each pixel in images of that depth (the server's pixmap
// format for it); 0 when it has none.
static int bits_per_pixel_of_depth(Display *display, int depth)
{
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int index = 0; index < count; index++)
        if (formats[index].depth == depth)
            bits = formats[index].bits_per_pixel;
    if (formats != nullptr)
        XFree(formats);
    return bits;
}

static bool bits_per_pixel_known(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool open_presentation(x_presentation *presentation, Display *display, Window window,
                       const XWindowAttributes &attributes, char *problem, std::size_t problem_size)
{
    if (attributes.c_class == InputOnly) {
        std::snprintf(problem, problem_size, "is an InputOnly window: nothing can be drawn in it");
        return false;
    }
    const int bits = bits_per_pixel_of_depth(display, attributes.depth);
    if (!bits_per_pixel_known(bits)) {
        std::snprintf(problem, problem_size, "has a visual of depth %d (%d bits a pixel), which cannot be drawn in",
                      attributes.depth, bits);
        return false;
    }
    presentation->display = display;
    presentation->window = window;
    presentation->attributes = attributes;
    // Our pixels are written in the machine's order, which the server reads
    // straight from shared memory only when it is its own.
    presentation->shared_memory = XShmQueryExtension(display) && ImageByteOrder(display) == native_byte_order();
    presentation->colours.resize(FRAME_COLOUR_COUNT);
    fill_window_colours(display, attributes, presentation->colours.data());
    XGCValues values;
    values.foreground = presentation->colours[0];
    values.graphics_exposures = False;
    presentation->gc = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
    return true;
}

static void free_image(x_presentation *presentation)
{
    if (presentation->image == nullptr)
        return;
    if (presentation->segment.shmaddr != nullptr) {
        XShmDetach(presentation->display, &presentation->segment);
        XSync(presentation->display, False);
        shmdt(presentation->segment.shmaddr);
        presentation->segment = XShmSegmentInfo{};
    }
    presentation->image->data = nullptr;
    XDestroyImage(presentation->image);
    presentation->image = nullptr;
    // Let go, not kept for the next size: that may be smaller.
    std::vector<unsigned char>().swap(presentation->pixels);
}

// An image in a shared memory segment that the server has attached; null
// where that cannot be had, and the caller goes without.
static XImage *shared_image(x_presentation *presentation, int width, int height)
{
    Display *display = presentation->display;
    XShmSegmentInfo *segment = &presentation->segment;
    XImage *image = XShmCreateImage(display, presentation->attributes.visual,
                                    static_cast<unsigned>(presentation->attributes.depth), ZPixmap, nullptr,
                                    segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr)
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    segment->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment->shmid < 0) {
        XDestroyImage(image);
        *segment = XShmSegmentInfo{};
        return nullptr;
    }
    void *address = shmat(segment->shmid, nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        shmctl(segment->shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        *segment = XShmSegmentInfo{};
        return nullptr;
    }
    segment->shmaddr = image->data = static_cast<char *>(address);
    segment->readOnly = True;
    begin_x_error_trap();
    XShmAttach(display, segment);
    const bool attached = end_x_error_trap() == 0;
    // Marked for removal now, so that it goes with the process however that ends.
    shmctl(segment->shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(address);
        image->data = nullptr;
        XDestroyImage(image);
        *segment = XShmSegmentInfo{};
        // A server that cannot reach our memory never will (a remote one).
        presentation->shared_memory = false;
        return nullptr;
    }
    return image;
}

static XImage *plain_image(x_presentation *presentation, int width, int height)
{
    XImage *image = XCreateImage(presentation->display, presentation->attributes.visual,
                                 static_cast<unsigned>(presentation->attributes.depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr)
        return nullptr;
    image->byte_order = native_byte_order();
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    presentation->pixels.assign(size, 0);
    image->data = reinterpret_cast<char *>(presentation->pixels.data());
    return image;
}

bool size_presentation(x_presentation *presentation, int window_width, int window_height,
                       const picture_place &visible)
{
    // A move that leaves the same part in sight (a window moved within the
    // screen) needs nothing new.
    if (presentation->image != nullptr && window_width == presentation->window_width &&
        window_height == presentation->window_height && same_area(visible, presentation->visible))
        return true;
    free_image(presentation);
    presentation->window_width = window_width;
    presentation->window_height = window_height;
    presentation->visible = visible;
    prepare_scaler(&presentation->scaler, window_width, window_height, visible);
    const picture_place &shown = presentation->scaler.shown;
    // Without memory for the last frame, whole pictures are sent.
    presentation->send_changes = static_cast<long>(shown.width) * shown.height >= CHANGES_FROM_PIXELS &&
                                 prepare_frame_changes(&presentation->changes);
    if (shown.width == 0 || shown.height == 0)
        return true;
    if (presentation->shared_memory)
        presentation->image = shared_image(presentation, shown.width, shown.height);
    if (presentation->image == nullptr)
        presentation->image = plain_image(presentation, shown.width, shown.height);
    return presentation->image != nullptr;
}

void paint_surround(const x_presentation *presentation)
{
    const picture_place &place = presentation->scaler.place;
    const int right = place.left + place.width;
    const int bottom = place.top + place.height;
    XRectangle bands[4] = {
        {0, 0, static_cast<unsigned short>(presentation->window_width), static_cast<unsigned short>(place.top)},
        {0, static_cast<short>(bottom), static_cast<unsigned short>(presentation->window_width),
         static_cast<unsigned short>(presentation->window_height - bottom)},
        {0, static_cast<short>(place.top), static_cast<unsigned short>(place.left),
         static_cast<unsigned short>(place.height)},
        {static_cast<short>(right), static_cast<short>(place.top),
         static_cast<unsigned short>(presentation->window_width - right), static_cast<unsigned short>(place.height)},
    };
    XFillRectangles(presentation->display, presentation->window, presentation->gc, bands, 4);
    XFlush(presentation->display);
}

void show_whole_picture_next(x_presentation *presentation)
{
    forget_last_frame(&presentation->changes);
}

// Sends the area of the image (in its pixels) to its place in the window.
static void put_area(x_presentation *presentation, const picture_place &area)
{
    const picture_place &shown = presentation->scaler.shown;
    if (presentation->segment.shmaddr != nullptr)
        XShmPutImage(presentation->display, presentation->window, presentation->gc, presentation->image, area.left,
                     area.top, shown.left + area.left, shown.top + area.top, static_cast<unsigned>(area.width),
                     static_cast<unsigned>(area.height), False);
    else
        XPutImage(presentation->display, presentation->window, presentation->gc, presentation->image, area.left,
                  area.top, shown.left + area.left, shown.top + area.top, static_cast<unsigned>(area.width),
                  static_cast<unsigned>(area.height));
}

// The bytes of a row of that many pixels in an image like `image`.
static int padded_row_bytes(const XImage *image, int width)
{
    return (width * image->bits_per_pixel + image->bitmap_pad - 1) / image->bitmap_pad * (image->bitmap_pad / 8);
}

// With shared memory, each changed area is scaled into the segment as an
// image of its own, one after the other, and put whole: the server copies a
// whole shared image straight to the window, but a part of one through a
// detour that cost it twice as much a pixel. False when the areas would not
// fit (rows padded), and nothing was put.
static bool put_changes_packed(x_presentation *presentation, const std::uint16_t *const *frame_rows)
{
    if (presentation->segment.shmaddr == nullptr)
        return false;
    XImage *image = presentation->image;
    const int bytes_per_pixel = image->bits_per_pixel / 8;
    const frame_changes &changes = presentation->changes;
    const std::size_t room = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
    std::size_t needed = 0;
    for (int index = 0; index < changes.count; index++) {
        const picture_place area = scaled_area(presentation->scaler, changes.areas[index]);
        needed += static_cast<std::size_t>(padded_row_bytes(image, area.width)) *
                  static_cast<std::size_t>(area.height);
    }
    if (needed > room)
        return false;
    const picture_place &shown = presentation->scaler.shown;
    char *next = image->data;
    for (int index = 0; index < changes.count; index++) {
        const picture_place area = scaled_area(presentation->scaler, changes.areas[index]);
        if (area.width == 0)
            continue;
        XImage alone = *image;
        alone.width = area.width;
        alone.height = area.height;
        alone.bytes_per_line = padded_row_bytes(image, area.width);
        alone.data = next;
        scale_area_alone(presentation->scaler, frame_rows, presentation->colours.data(),
                         reinterpret_cast<unsigned char *>(next), alone.bytes_per_line, bytes_per_pixel,
                         changes.areas[index]);
        XShmPutImage(presentation->display, presentation->window, presentation->gc, &alone, 0, 0,
                     shown.left + area.left, shown.top + area.top, static_cast<unsigned>(area.width),
                     static_cast<unsigned>(area.height), False);
        next += static_cast<std::size_t>(alone.bytes_per_line) * static_cast<std::size_t>(area.height);
    }
    return true;
}

void present_frame(x_presentation *presentation, const std::uint16_t *const *frame_rows)
{
    XImage *image = presentation->image;
    if (image == nullptr)
        return;
    unsigned char *pixels = reinterpret_cast<unsigned char *>(image->data);
    const int bytes_per_pixel = image->bits_per_pixel / 8;
    const frame_changes &changes = presentation->changes;
    bool whole = true;
    if (presentation->send_changes) {
        find_frame_changes(&presentation->changes, frame_rows);
        if (changes.count == 0)
            return;
        whole = mostly_changed(changes.changed_pixels);
    }
    if (whole) {
        scale_frame(presentation->scaler, frame_rows, presentation->colours.data(), pixels, image->bytes_per_line,
                    bytes_per_pixel);
        const picture_place &shown = presentation->scaler.shown;
        put_area(presentation, picture_place{0, 0, shown.width, shown.height});
    } else if (!put_changes_packed(presentation, frame_rows)) {
        for (int index = 0; index < changes.count; index++) {
            const picture_place area =
                scale_frame_area(presentation->scaler, frame_rows, presentation->colours.data(), pixels,
                                 image->bytes_per_line, bytes_per_pixel, changes.areas[index]);
            if (area.width != 0)
                put_area(presentation, area);
        }
    }
    if (presentation->segment.shmaddr != nullptr) {
        // The next frame is written into the same memory: the server must
        // have read this one first. (Waiting instead for the put's
        // completion event only before the next frame's writing measured
        // no cheaper for the whole run.)
        XSync(presentation->display, False);
    } else {
        XFlush(presentation->display);
    }
}

void close_presentation(x_presentation *presentation)
{
    free_image(presentation);
    if (presentation->gc != nullptr)
        XFreeGC(presentation->display, presentation->gc);
    presentation->gc = nullptr;
}
