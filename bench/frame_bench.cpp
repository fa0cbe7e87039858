// Times the full-screen frame: rain_draw then rain_step, at 640 by 480 in
// 16-bit colour with 71 columns and a real font, and counts the allocations
// the frame loop makes. Then the scaler the Linux presenters put the frame
// through, at 1x, 2x and 4x and 2, 3 and 4 bytes a pixel. Prints medians,
// and ratios taken in the same run.
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "allocation_counter.h"
#include "frame_scaler.h"
#include "picture_fit.h"
#include "pixel_formats.h"
#include "rain_columns.h"
#include "rain_frame.h"

namespace {

const int FRAMES = 1000;
const double FRAME_PERIOD_MS = 1000.0 / 25.0;

using clock_type = std::chrono::steady_clock;

double elapsed_ms(clock_type::time_point since)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - since).count();
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// The set-up reads the screen width from the graphics driver; no display is
// needed to draw into a memory bitmap, so a stand-in gives it 640.
void set_up_rain_at_640_by_480(void)
{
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
    const int stride = scaler.shown.width * run.bytes_per_pixel;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(scaler.shown.height));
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
        const picture_place place = fit_picture(run.window_width, run.window_height);
        std::printf("  %4dx%-4d %dx (%4dx%-4d) %d bytes a pixel: %.3f\n", run.window_width, run.window_height,
                    place.width / PICTURE_WIDTH, place.width, place.height, run.bytes_per_pixel,
                    scaler_median_ms(run, frame_rows, colours.data()));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const char *windir = argc > 1 ? argv[1] : SORVANE_WINDIR;
    setenv("WINDIR", windir, 1);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(16);
    back_buffer = create_bitmap(640, 480);
    set_up_rain_at_640_by_480();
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
        frames.push_back(elapsed_ms(start));
        draws.push_back(draw_ms);
    }
    const long allocations = stop_counting_allocations();

    const double frame_median = median(frames);
    std::printf("frames measured:            %d (after one unmeasured frame)\n", FRAMES);
    std::printf("frame (draw + step) median: %.3f ms  (p90 %.3f ms)\n", frame_median, percentile(frames, 0.9));
    std::printf("rain_draw median:           %.3f ms\n", median(draws));
    std::printf("rain_step median:           %.3f ms\n", median(steps));
    std::printf("draw / step:                %.1f\n", median(draws) / median(steps));
    std::printf("frame / frame period:       %.4f  (period %.1f ms at 25 frames a second)\n",
                frame_median / FRAME_PERIOD_MS, FRAME_PERIOD_MS);
    std::printf("allocations in %d frames:  %ld\n", FRAMES, allocations);

    time_scaler();

    rain_shutdown();
    destroy_bitmap(back_buffer);
    return allocations == 0 ? 0 : 2;
}
