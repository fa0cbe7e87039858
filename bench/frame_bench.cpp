// Times the full-screen frame: rain_draw then rain_step, at 640 by 480 in
// 16-bit colour with 71 columns and a real font, and counts the allocations
// the frame loop makes. Then the scaler the Linux presenters put the frame
// through, at 1x to 4x and 2, 3 and 4 bytes a pixel; and the frame with what
// a presenter adds to it: at 1x the whole frame scaled, at 4x the changes
// found and only they scaled (with how much of the frame changes). Prints
// medians, and ratios taken in the same run.
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "allocation_counter.h"
#include "frame_changes.h"
#include "frame_scaler.h"
#include "picture_fit.h"
#include "pixel_formats.h"
#include "rain_columns.h"
#include "rain_frame.h"

namespace {

const int FRAMES = 1000;
// 40 ms, the time one frame may take.
const double FRAME_PERIOD_MS = 1000.0 / 25.0;

using clock_type = std::chrono::steady_clock;

double elapsed_ms(clock_type::time_point since)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - since).count();
}

// Sorts its own copy, so the caller's samples keep their order. Of an even number it takes the
// upper middle one: 1000 samples give index 500. There must be at least one sample.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Takes the sample at or just below the rank, without interpolating: 0.9 of 1000 samples is 0.9 *
// 999 = 899.1, so index 899, and 1.0 gives index 999, the largest.
double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// The set-up reads the screen width from the graphics driver; no display is
// needed to draw into a memory bitmap, so a stand-in gives it 640.
void set_up_rain_at_640_by_480(void)
{
    // Static storage leaves the driver's other fields zero.
    static GFX_DRIVER stand_in;
    stand_in.w = 640;
    stand_in.h = 480;
    gfx_driver = &stand_in;
    rain_setup();
    gfx_driver = nullptr;
}

const int SCALER_FRAMES = 200;

struct scaler_case {
    int window_width;
    int window_height;
    int bytes_per_pixel;
};

// The median time to scale the frame into a window of that size: a whole
// window's buffer, as the presenters have it.
double scaler_median_ms(const scaler_case &run, const std::uint16_t *const *frame_rows, const std::uint32_t *colours)
{
    frame_scaler scaler;
    picture_place visible;
    visible.width = run.window_width;
    visible.height = run.window_height;
    prepare_scaler(&scaler, run.window_width, run.window_height, visible);
    // Rows lie packed, without padding: a shown width of 1920 at 3 bytes a pixel makes 5760 bytes
    // a row.
    const int stride = scaler.shown.width * run.bytes_per_pixel;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(scaler.shown.height));
    // One pass before the clock runs, so that cold caches do not weigh on the first sample.
    scale_frame(scaler, frame_rows, colours, pixels.data(), stride, run.bytes_per_pixel);
    std::vector<double> times;
    times.reserve(SCALER_FRAMES);
    for (int frame = 0; frame < SCALER_FRAMES; frame++) {
        const clock_type::time_point start = clock_type::now();
        scale_frame(scaler, frame_rows, colours, pixels.data(), stride, run.bytes_per_pixel);
        times.push_back(elapsed_ms(start));
    }
    return median(times);
}

void time_scaler(void)
{
    // The rows are read in place from Allegro's bitmap as 16-bit pixels, which holds because main
    // sets that depth before it creates the bitmap. The pointers are good only until the bitmap is
    // destroyed.
    const std::uint16_t *frame_rows[PICTURE_HEIGHT];
    for (int row = 0; row < PICTURE_HEIGHT; row++)
        frame_rows[row] = reinterpret_cast<const std::uint16_t *>(back_buffer->line[row]);
    std::vector<std::uint32_t> colours(FRAME_COLOUR_COUNT);
    fill_masked_colours(0xFF0000, 0xFF00, 0xFF, 24, colours.data());
    const scaler_case cases[] = {
        {640, 480, 2},   {640, 480, 3},   {640, 480, 4},   {1920, 1080, 2}, {1920, 1080, 3},
        {1920, 1080, 4}, {2560, 1600, 2}, {2560, 1600, 3}, {2560, 1600, 4}, {3840, 2160, 2}, {3840, 2160, 3}, {3840, 2160, 4},
    };
    std::printf("scaler, median of %d frames (ms; window: scale, picture placed):\n", SCALER_FRAMES);
    for (const scaler_case &run : cases) {
        // This placement serves the printed line alone; scaler_median_ms prepares its own scaler
        // from the window's size.
        const picture_place place = fit_picture(run.window_width, run.window_height);
        std::printf("  %4dx%-4d %dx (%4dx%-4d) %d bytes a pixel: %.3f\n", run.window_width, run.window_height,
                    place.width / PICTURE_WIDTH, place.width, place.height, run.bytes_per_pixel,
                    scaler_median_ms(run, frame_rows, colours.data()));
    }
}

// A presenter's buffer for a window of that size, 4 bytes a pixel.
struct presenter_buffer {
    frame_scaler scaler;
    int stride = 0;
    std::vector<unsigned char> pixels;
};

// The stride can be worked out only after prepare_scaler, which gives the shown size. Filling the
// pixels here also keeps their allocation out of the counted loop.
void make_buffer(presenter_buffer *buffer, int window_width, int window_height)
{
    picture_place visible;
    visible.width = window_width;
    visible.height = window_height;
    prepare_scaler(&buffer->scaler, window_width, window_height, visible);
    buffer->stride = buffer->scaler.shown.width * 4;
    buffer->pixels.assign(static_cast<std::size_t>(buffer->stride) * static_cast<std::size_t>(buffer->scaler.shown.height), 0);
}

// The frame with what a presenter adds, counting allocations again.
void time_frames_with_presenter(void)
{
    const std::uint16_t *frame_rows[PICTURE_HEIGHT];
    for (int row = 0; row < PICTURE_HEIGHT; row++)
        frame_rows[row] = reinterpret_cast<const std::uint16_t *>(back_buffer->line[row]);
    std::vector<std::uint32_t> colours(FRAME_COLOUR_COUNT);
    fill_masked_colours(0xFF0000, 0xFF00, 0xFF, 24, colours.data());
    presenter_buffer at_1x, at_4x;
    make_buffer(&at_1x, 640, 480);
    make_buffer(&at_4x, 3840, 2160);
    frame_changes changes;
    prepare_frame_changes(&changes);
    // One frame goes by uncounted and becomes the one the next is compared with. The first search
    // after prepare_frame_changes reports the whole picture, which would otherwise land in the
    // samples.
    rain_draw();
    rain_step();
    find_frame_changes(&changes, frame_rows);

    std::vector<double> whole_1x, changed_4x, diffs, changed_share, area_counts;
    // Room for the full run is taken before counting starts; a vector that grew inside the loop
    // would show up as an allocation of the frame.
    whole_1x.reserve(FRAMES);
    changed_4x.reserve(FRAMES);
    diffs.reserve(FRAMES);
    changed_share.reserve(FRAMES);
    area_counts.reserve(FRAMES);
    start_counting_allocations();
    for (int frame = 0; frame < FRAMES; frame++) {
        const clock_type::time_point start = clock_type::now();
        rain_draw();
        rain_step();
        // Taken once and added to both presenter times below, so that the 1x and 4x figures rest
        // on the same drawn frame.
        const double frame_ms = elapsed_ms(start);
        clock_type::time_point presenter_start = clock_type::now();
        scale_frame(at_1x.scaler, frame_rows, colours.data(), at_1x.pixels.data(), at_1x.stride, 4);
        whole_1x.push_back(frame_ms + elapsed_ms(presenter_start));
        // Started afresh so that the 1x scaling stays out of the 4x figure. It is not restarted
        // after the search: diffs gets the search alone, changed_4x the search and the scaling of
        // the areas it found.
        presenter_start = clock_type::now();
        find_frame_changes(&changes, frame_rows);
        diffs.push_back(elapsed_ms(presenter_start));
        for (int index = 0; index < changes.count; index++)
            scale_frame_area(at_4x.scaler, frame_rows, colours.data(), at_4x.pixels.data(), at_4x.stride, 4,
                             changes.areas[index]);
        changed_4x.push_back(frame_ms + elapsed_ms(presenter_start));
        // A fraction from 0 to 1. It counts whole areas, including unchanged pixels inside them,
        // so it can be higher than the share of pixels that really differ.
        changed_share.push_back(static_cast<double>(changes.changed_pixels) / (PICTURE_WIDTH * PICTURE_HEIGHT));
        area_counts.push_back(changes.count);
    }
    const long allocations = stop_counting_allocations();
    std::printf("frame + presenter, median of %d frames:\n", FRAMES);
    std::printf("  draw + step + whole frame scaled at 1x:                 %.3f ms\n", median(whole_1x));
    std::printf("  draw + step + changes found + scaled at 4x (3840x2160): %.3f ms\n", median(changed_4x));
    std::printf("  finding the changes:                                    %.3f ms\n", median(diffs));
    std::printf("  share of the frame in changed areas: median %.2f, p90 %.2f; areas: median %.0f, most %.0f\n",
                median(changed_share), percentile(changed_share, 0.9), median(area_counts),
                percentile(area_counts, 1.0));
    std::printf("  allocations in %d frames: %ld\n", FRAMES, allocations);
}

}  // namespace

// Exits with 1 when the rain cannot be set up, 2 when the draw and step loop allocated anything,
// else 0. Allocations in the presenter loop are printed but do not alter the exit code.
int main(int argc, char **argv)
{
    const char *windir = argc > 1 ? argv[1] : SORVANE_WINDIR;
    // Has to be in the environment before the rain is set up, as the font is looked for under it.
    setenv("WINDIR", windir, 1);
    // SYSTEM_NONE starts Allegro without a window system, which is enough for memory bitmaps.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // create_bitmap uses the depth current at the time of the call, so this must come first.
    set_color_depth(16);
    back_buffer = create_bitmap(640, 480);
    set_up_rain_at_640_by_480();
    // The timings are comparable only for the same load, so a run without the font or with another
    // number of columns stops here.
    if (text_state != TEXT_READY || column_count != 71) {
        std::fprintf(stderr, "frame_bench: the rain did not set up (font in %s?)\n", windir);
        return 1;
    }

    // The first frame is not counted: it may fill caches.
    rain_draw();
    rain_step();

    std::vector<double> frames, draws, steps;
    frames.reserve(FRAMES);
    draws.reserve(FRAMES);
    steps.reserve(FRAMES);
    start_counting_allocations();
    for (int frame = 0; frame < FRAMES; frame++) {
        const clock_type::time_point start = clock_type::now();
        rain_draw();
        const double draw_ms = elapsed_ms(start);
        const clock_type::time_point step_start = clock_type::now();
        rain_step();
        steps.push_back(elapsed_ms(step_start));
        // Measured from the start of the drawing, so it takes in both halves and the little
        // bookkeeping between them. The median frame therefore need not equal the sum of the two
        // medians below.
        frames.push_back(elapsed_ms(start));
        draws.push_back(draw_ms);
    }
    // Counting stops before the figures are worked out, because median and percentile copy their
    // vectors and so allocate.
    const long allocations = stop_counting_allocations();

    const double frame_median = median(frames);
    std::printf("frames measured:            %d (after one unmeasured frame)\n", FRAMES);
    std::printf("frame (draw + step) median: %.3f ms  (p90 %.3f ms)\n", frame_median, percentile(frames, 0.9));
    std::printf("rain_draw median:           %.3f ms\n", median(draws));
    std::printf("rain_step median:           %.3f ms\n", median(steps));
    std::printf("draw / step:                %.1f\n", median(draws) / median(steps));
    // At a ratio of 1 the frame would use up its whole period; a 2 ms frame prints 0.0500.
    std::printf("frame / frame period:       %.4f  (period %.1f ms at 25 frames a second)\n",
                frame_median / FRAME_PERIOD_MS, FRAME_PERIOD_MS);
    std::printf("allocations in %d frames:  %ld\n", FRAMES, allocations);

    // Both work on the picture in back_buffer, so they have to run before it is destroyed.
    time_scaler();
    time_frames_with_presenter();

    rain_shutdown();
    destroy_bitmap(back_buffer);
    return allocations == 0 ? 0 : 2;
}
