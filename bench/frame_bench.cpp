// Times the full-screen frame: rain_draw then rain_step, at 640 by 480 in
// 16-bit colour with 71 columns and a real font, and counts the allocations
// the frame loop makes. Prints medians, and ratios taken in the same run.
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "allocation_counter.h"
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

    rain_shutdown();
    destroy_bitmap(back_buffer);
    return allocations == 0 ? 0 : 2;
}
