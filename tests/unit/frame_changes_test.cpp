// What changed between frames, and the scaler redrawing only that: over a
// run of frames, the scaled picture must stay what scaling each whole frame
// gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frame_changes.h"
#include "frame_scaler.h"
#include "picture_fit.h"
#include "pixel_formats.h"

namespace {

// A whole picture of pixels plus the table of row pointers that find_frame_changes and
// scale_frame_area take. The pointers lead into this object's own pixels, so both must live and be
// copied together.
struct frame {
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(PICTURE_WIDTH * PICTURE_HEIGHT, 0);
    std::vector<const std::uint16_t *> rows;

    frame() { point_rows(); }
    // Only the pixels are copied; the row table is rebuilt. A memberwise copy would leave the new
    // frame's rows pointing into the other's pixels, and a comparison of the two would read the
    // same memory twice.
    frame(const frame &other) : pixels(other.pixels) { point_rows(); }
    // Assignment would have to keep the row table pointing at this frame's own pixels; no test
    // needs it, so it is ruled out.
    frame &operator=(const frame &) = delete;
    // Appends to rows, so it may run only once for an object, while the table is still empty; both
    // constructors do that.
    void point_rows()
    {
        for (int y = 0; y < PICTURE_HEIGHT; y++)
            rows.push_back(&pixels[static_cast<std::size_t>(y * PICTURE_WIDTH)]);
    }
    std::uint16_t &at(int x, int y) { return pixels[static_cast<std::size_t>(y * PICTURE_WIDTH + x)]; }
    // Does no clipping: the area must lie inside the picture, or the write runs into a
    // neighbouring row or out of the vector.
    void fill(const picture_place &area, std::uint16_t value)
    {
        for (int y = area.top; y < area.top + area.height; y++)
            for (int x = area.left; x < area.left + area.width; x++)
                at(x, y) = value;
    }
};

// The right and bottom edges are exclusive: an area at left 100 with width 9 holds x from 100 to
// 108.
bool inside(const picture_place &area, int x, int y)
{
    return x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height;
}

// Every pixel that differs between the frames lies in an area, and every
// area lies in the frame.
void expect_changes_covered(const frame_changes &changes, const frame &before, const frame &after)
{
    for (int index = 0; index < changes.count; index++) {
        const picture_place &area = changes.areas[index];
        EXPECT_TRUE(area.left >= 0 && area.top >= 0 && area.width > 0 && area.height > 0 &&
                    area.left + area.width <= PICTURE_WIDTH && area.top + area.height <= PICTURE_HEIGHT)
            << "area " << index << " at " << area.left << "," << area.top << " " << area.width << "x" << area.height;
    }
    // Stops after five misses, so that one lost area does not print thousands of failures.
    int missed = 0;
    for (int y = 0; y < PICTURE_HEIGHT && missed < 5; y++)
        for (int x = 0; x < PICTURE_WIDTH && missed < 5; x++) {
            if (before.pixels[static_cast<std::size_t>(y * PICTURE_WIDTH + x)] ==
                after.pixels[static_cast<std::size_t>(y * PICTURE_WIDTH + x)])
                continue;
            bool covered = false;
            // Areas may overlap; being in one of them is enough.
            for (int index = 0; index < changes.count; index++)
                covered = covered || inside(changes.areas[index], x, y);
            if (!covered) {
                ADD_FAILURE() << "the change at " << x << "," << y << " is in no area";
                missed++;
            }
        }
}

struct change_case {
    const char *what;
    std::vector<picture_place> changed;  // areas given a new colour
    // An upper limit, not an exact count: finding fewer areas also passes, as long as they cover
    // every change.
    int most_areas;
    long most_pixels;  // what the areas may add up to
};

// Lets gtest name the case by its text in the output. It stands in the same namespace as the type
// so that argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &out, const change_case &c)
{
    return out << c.what;
}

class FrameChanges : public ::testing::TestWithParam<change_case> {};

TEST_P(FrameChanges, CoverEveryChangedPixelInFewSmallAreas)
{
    const change_case &c = GetParam();
    frame before;
    // A slanted pattern rather than one flat colour, so neighbouring pixels differ. The largest
    // value, 639 * 7 + 479 * 13 = 10700, fits in 16 bits.
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++)
            before.at(x, y) = static_cast<std::uint16_t>(x * 7 + y * 13);
    frame after = before;
    // The XOR gives a pixel a different value whatever it held. Where two listed areas overlap, as
    // at 639,479 in the case of the last row and last column, the second flip restores the pixel.
    // That is why coverage is judged by comparing the two frames, not by the list.
    for (const picture_place &area : c.changed)
        for (int y = area.top; y < area.top + area.height; y++)
            for (int x = area.left; x < area.left + area.width; x++)
                after.at(x, y) ^= 0x8421;

    frame_changes changes;
    prepare_frame_changes(&changes);
    // The first call only supplies the frame to compare with; having no earlier one, it reports
    // the whole picture. The second call replaces that result with the real difference.
    find_frame_changes(&changes, before.rows.data());
    find_frame_changes(&changes, after.rows.data());
    EXPECT_LE(changes.count, c.most_areas);
    EXPECT_LE(changes.changed_pixels, c.most_pixels);
    // The count decides between areas and the whole picture: every area in it,
    // widened ones at their final size.
    long summed = 0;
    // A pixel lying in two areas counts twice here, because it would also be sent twice.
    for (int index = 0; index < changes.count; index++)
        summed += static_cast<long>(changes.areas[index].width) * changes.areas[index].height;
    EXPECT_EQ(changes.changed_pixels, summed);
    // Without a lower limit, a search that found nothing would meet both upper limits.
    EXPECT_GE(changes.count, c.changed.empty() ? 0 : 1);
    expect_changes_covered(changes, before, after);

    // The frame compared becomes the last one: shown again, nothing changed.
    find_frame_changes(&changes, after.rows.data());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(changes.changed_pixels, 0);
}

// A glyph cell is about 9 by 13 pixels: two bands at most.
const int BAND = CHANGE_BAND_WIDTH;
// The pixel limits follow from areas being widened to whole bands. A cell at 2 * BAND - 4 has four
// columns before the band's edge and five after it, so it may take two bands by 13 rows. The two
// close cells span rows 200 to 230, which gives the factor 31.
INSTANTIATE_TEST_SUITE_P(Table, FrameChanges, ::testing::Values(
    change_case{"nothing", {}, 0, 0},
    change_case{"one glyph cell", {{100, 200, 9, 13}}, 1, 2 * BAND * 13},
    change_case{"one glyph cell across a band's edge", {{2 * BAND - 4, 200, 9, 13}}, 1, 2 * BAND * 13},
    change_case{"one pixel in each corner",
                {{0, 0, 1, 1}, {639, 0, 1, 1}, {0, 479, 1, 1}, {639, 479, 1, 1}}, 4, 4 * BAND},
    change_case{"the last row and the last column",
                {{0, 479, 640, 1}, {639, 0, 1, 480}}, MAX_FRAME_CHANGES, 640 + BAND * 480},
    // Two cells close above each other: one area, the gap between them sent too.
    change_case{"two cells a few rows apart", {{100, 200, 9, 13}, {100, 218, 9, 13}}, 1, 2 * BAND * 31},
    change_case{"a column of rain, head to tail", {{300, 0, 9, 480}}, 1, 2 * BAND * 480},
    change_case{"a cell in every band on every other glyph row",
                [] {
                    std::vector<picture_place> cells;
                    // Cell tops run from 0 to 440 in steps of 40, 12 rows of cells; lefts run from
                    // 5 to 629 in steps of 12, 53 in each row. That makes 636 separate cells, so
                    // the search must merge some to stay within MAX_FRAME_CHANGES.
                    for (int y = 0; y + 13 <= PICTURE_HEIGHT; y += 40)
                        for (int x = 5; x + 9 <= PICTURE_WIDTH; x += 12)
                            cells.push_back({x, y, 9, 13});
                    return cells;
                }(),
                MAX_FRAME_CHANGES, 640L * 480},
    change_case{"the whole frame", {{0, 0, 640, 480}}, CHANGE_BANDS, 640L * 480}));

TEST(FrameChangesFirst, TheFirstFrameAndOneAfterForgettingAreWhollyNew)
{
    frame first;
    frame_changes changes;
    prepare_frame_changes(&changes);
    // The second round repeats the first after forget_last_frame. The pixels are the same in both,
    // so only the forgetting can make the picture count as new again.
    for (int round = 0; round < 2; round++) {
        find_frame_changes(&changes, first.rows.data());
        ASSERT_EQ(changes.count, 1) << "round " << round;
        EXPECT_TRUE(same_area(changes.areas[0], picture_place{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT}));
        EXPECT_EQ(changes.changed_pixels, 640L * 480);
        find_frame_changes(&changes, first.rows.data());
        EXPECT_EQ(changes.count, 0);
        forget_last_frame(&changes);
    }
}

// The scaled picture kept up to date by scaling only the changed areas.
struct scale_case {
    int window_width;
    int window_height;
    // Bytes in one window pixel, from 1 to 4 in the table below.
    int bytes;
    picture_place visible;  // empty: all of the window
};

std::ostream &operator<<(std::ostream &out, const scale_case &c)
{
    return out << c.window_width << "x" << c.window_height << ", " << c.bytes << " bytes a pixel";
}

class ScaledChanges : public ::testing::TestWithParam<scale_case> {};

// Each window pixel is the table's colour of the frame pixel under its
// centre, read back whatever its size.
std::uint32_t pixel_at(const std::vector<unsigned char> &buffer, int stride, int bytes, int x, int y)
{
    const unsigned char *at = &buffer[static_cast<std::size_t>(y * stride + x * bytes)];
    // Three-byte pixels are put together with the lowest byte first, whatever the machine's byte
    // order.
    if (bytes == 3)
        return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16);
    std::uint32_t value = 0;
    // Copied rather than read through a wider pointer, since the odd padding leaves rows
    // unaligned: 640 pixels of 2 bytes give a stride of 1283. Bytes not copied stay zero.
    std::memcpy(&value, at, static_cast<std::size_t>(bytes));
    return value;
}

TEST_P(ScaledChanges, StayThePictureOfTheWholeFrameAfterManyFrames)
{
    const scale_case &c = GetParam();
    picture_place visible = c.visible;
    // A zero width stands for no limit, and the whole window is taken as visible.
    if (visible.width == 0)
        visible = {0, 0, c.window_width, c.window_height};
    frame_scaler scaler;
    prepare_scaler(&scaler, c.window_width, c.window_height, visible);
    // place is the whole scaled picture in window coordinates, while shown is the part of it that
    // the buffer holds; they differ when visible cuts the picture.
    const picture_place &place = scaler.place;
    const picture_place &shown = scaler.shown;
    // Three bytes of padding end each row, filled with 0xEE like the rest of the buffer, so that a
    // write past the row's end can be noticed.
    const int stride = shown.width * c.bytes + 3;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(stride * shown.height), 0xEE);
    std::vector<std::uint32_t> colours(FRAME_COLOUR_COUNT);
    // Table colours must fit the pixel size, or the value read back could not equal them: 2 bytes
    // give 0xFFFF. Four bytes are handled apart because shifting a 32-bit value by 32 is
    // undefined.
    const std::uint32_t mask = c.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * c.bytes)) - 1;
    // The multiplier is odd, so with two or more bytes, different frame pixels get different
    // colours and a wrong source pixel shows. With one byte, many of them share a colour.
    for (std::size_t v = 0; v < colours.size(); v++)
        colours[v] = static_cast<std::uint32_t>(v * 2654435761u) & mask;

    frame now;
    frame_changes changes;
    prepare_frame_changes(&changes);
    // The fixed seed makes every run draw the same cells, so a failure can be repeated.
    std::mt19937 random(7);
    for (int shown_frame = 0; shown_frame < 40; shown_frame++) {
        // Glyph-sized cells recoloured, some at the frame's edges.
        for (int cell = 0; cell < 12; cell++) {
            // The largest x is 631 and the largest y 467, so a 9 by 13 cell may touch the right
            // edge at 640 and the bottom at 480 but never crosses them.
            const int x = static_cast<int>(random() % 632);
            const int y = static_cast<int>(random() % 468);
            now.fill({x, y, 9, 13}, static_cast<std::uint16_t>(random()));
        }
        now.fill({631, 467, 9, 13}, static_cast<std::uint16_t>(shown_frame * 977));
        now.fill({0, 0, 1, 1}, static_cast<std::uint16_t>(shown_frame * 31));
        find_frame_changes(&changes, now.rows.data());
        // The buffer is never cleared between frames. The first frame's single area fills it all,
        // and after that a change left out stays stale until something redraws it, which the check
        // after the loop can catch.
        for (int index = 0; index < changes.count; index++)
            scale_frame_area(scaler, now.rows.data(), colours.data(), buffer.data(), stride, c.bytes,
                             changes.areas[index]);
    }
    int wrong = 0;
    for (int y = 0; y < shown.height && wrong < 5; y++) {
        // The buffer starts at shown, not at the picture's corner, so the offset between them is
        // added before asking which frame row lies under this one.
        const int frame_y = picture_pixel_under(shown.top - place.top + y, place.height, PICTURE_HEIGHT);
        for (int x = 0; x < shown.width && wrong < 5; x++) {
            const int frame_x = picture_pixel_under(shown.left - place.left + x, place.width, PICTURE_WIDTH);
            const std::uint32_t expected = colours[now.at(frame_x, frame_y)];
            const std::uint32_t actual = pixel_at(buffer, stride, c.bytes, x, y);
            if (actual != expected) {
                ADD_FAILURE() << "at " << x << "," << y << " (frame " << frame_x << "," << frame_y << "): " << actual
                              << ", not " << expected;
                wrong++;
            }
        }
    }
    // The padding after each row is never written.
    for (int y = 0; y < shown.height; y++)
        ASSERT_EQ(buffer[static_cast<std::size_t>(y * stride + shown.width * c.bytes)], 0xEE) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledChanges, ::testing::Values(
    scale_case{640, 480, 2, {}}, scale_case{640, 480, 3, {}}, scale_case{640, 480, 4, {}},
    scale_case{1920, 1080, 1, {}}, scale_case{1920, 1080, 2, {}}, scale_case{1920, 1080, 3, {}},
    scale_case{1920, 1080, 4, {}},
    scale_case{2560, 1600, 3, {}}, scale_case{2560, 1600, 4, {}},
    scale_case{3840, 2160, 2, {}}, scale_case{3840, 2160, 3, {}}, scale_case{3840, 2160, 4, {}},
    // Runs of one and two pixels; smaller than the frame; part of a 2x
    // picture out of sight, cutting runs at both ends.
    scale_case{1024, 1280, 4, {}}, scale_case{320, 200, 2, {}},
    scale_case{1920, 1080, 4, {331, 117, 1001, 700}}, scale_case{1920, 1080, 3, {331, 117, 1001, 700}}));

}  // namespace
