/*
 * Keeps a copy of the last frame and reports where the next one differs, as a short list of
 * rectangles. The picture is cut into upright bands; each band gathers its changed rows into runs
 * from top to bottom, and the runs become areas, joined across bands where they match. The copy's
 * buffer must have been prepared before the first search. After the last frame is forgotten, the
 * next search reports the whole picture.
 */
#include "frame_changes.h"

#include <cstring>
#include <new>

bool prepare_frame_changes(frame_changes *changes)
{
    // A buffer already there is kept, so a repeated call only forgets the frame. Lack of memory
    // gives false, not an exception.
    if (changes->last == nullptr)
        changes->last.reset(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT]);
    forget_last_frame(changes);
    return changes->last != nullptr;
}

void forget_last_frame(frame_changes *changes)
{
    changes->last_known = false;
}

namespace {

struct row_run {
    int top;
    int bottom;  // one past the last row
};

struct band_runs {
    row_run open;  // the run still growing; empty when bottom == top
    int count;
    row_run closed[CHANGE_RUNS_PER_BAND];
};

}  // namespace

static void close_run(band_runs *band)
{
    if (band->open.bottom == band->open.top)
        return;
    // With no slot left, the last closed run is stretched down over the open one: unchanged rows
    // between them are reported too, but no changed row is lost.
    if (band->count == CHANGE_RUNS_PER_BAND)
        band->closed[band->count - 1].bottom = band->open.bottom;
    else
        band->closed[band->count++] = band->open;
    band->open = row_run{0, 0};
}

static void note_changed_row(band_runs *band, int row)
{
    // Rows must come in ascending order. The difference is the number of unchanged rows between: a
    // run of rows 5 to 10 has bottom 11, so row 14 leaves 3, and joins if the gap allows 3.
    if (band->open.bottom != band->open.top && row - band->open.bottom <= CHANGE_ROW_GAP) {
        band->open.bottom = row + 1;
        return;
    }
    close_run(band);
    band->open = row_run{row, row + 1};
}

static void add_area(frame_changes *changes, int left, int top, int width, int height)
{
    picture_place &area = changes->areas[changes->count++];
    area.left = left;
    area.top = top;
    area.width = width;
    area.height = height;
    changes->changed_pixels += static_cast<long>(width) * height;
}

// Each band's runs as areas, an area of the band before widened where it
// had the same run.
static void list_areas(frame_changes *changes, const band_runs *bands)
{
    for (int band = 0; band < CHANGE_BANDS; band++) {
        const int left = band * CHANGE_BAND_WIDTH;
        for (int run = 0; run < bands[band].count; run++) {
            const row_run &rows = bands[band].closed[run];
            const int height = rows.bottom - rows.top;
            bool widened = false;
            for (int index = 0; index < changes->count && !widened; index++) {
                picture_place &area = changes->areas[index];
                // Only an area that ends at this band's left edge with the same rows can grow, so
                // it stays a rectangle. Going through the bands from left to right lets it grow
                // over several.
                if (area.left + area.width == left && area.top == rows.top && area.height == height) {
                    area.width += CHANGE_BAND_WIDTH;
                    changes->changed_pixels += static_cast<long>(CHANGE_BAND_WIDTH) * height;
                    widened = true;
                }
            }
            if (!widened)
                add_area(changes, left, rows.top, CHANGE_BAND_WIDTH, height);
        }
    }
}

void find_frame_changes(frame_changes *changes, const std::uint16_t *const *frame_rows)
{
    const std::size_t row_bytes = PICTURE_WIDTH * sizeof(std::uint16_t);
    changes->count = 0;
    changes->changed_pixels = 0;
    if (!changes->last_known) {
        for (int row = 0; row < PICTURE_HEIGHT; row++)
            std::memcpy(&changes->last[static_cast<std::size_t>(row) * PICTURE_WIDTH], frame_rows[row], row_bytes);
        changes->last_known = true;
        add_area(changes, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
        return;
    }
    band_runs bands[CHANGE_BANDS] = {};
    const std::size_t band_bytes = CHANGE_BAND_WIDTH * sizeof(std::uint16_t);
    for (int row = 0; row < PICTURE_HEIGHT; row++) {
        std::uint16_t *last = &changes->last[static_cast<std::size_t>(row) * PICTURE_WIDTH];
        const std::uint16_t *now = frame_rows[row];
        if (std::memcmp(last, now, row_bytes) == 0)
            continue;
        for (int band = 0; band < CHANGE_BANDS; band++) {
            const std::size_t at = static_cast<std::size_t>(band) * CHANGE_BAND_WIDTH;
            if (std::memcmp(last + at, now + at, band_bytes) != 0)
                note_changed_row(&bands[band], row);
        }
        // Must follow the band comparison, which would otherwise find the row equal to itself.
        std::memcpy(last, now, row_bytes);
    }
    // A run that reaches the last changed row is still open, and only closed runs are listed.
    for (band_runs &band : bands)
        close_run(&band);
    list_areas(changes, bands);
}

bool mostly_changed(long changed_pixels)
{
    // Multiplied out, so no division rounds; exactly the limit does not count as mostly changed.
    return changed_pixels * 100 > static_cast<long>(CHANGES_UP_TO_PERCENT) * PICTURE_WIDTH * PICTURE_HEIGHT;
}
