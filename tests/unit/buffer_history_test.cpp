// An output's buffers kept up to date by redrawing only what each misses:
// over many frames, whichever buffer is drawn and whenever, its picture must
// be the whole frame scaled, and the damage must hold every pixel that
// differs from the picture the compositor had.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "buffer_history.h"
#include "frame_changes.h"
#include "frame_scaler.h"
#include "picture_fit.h"
#include "pixel_formats.h"

namespace {

// Bytes one buffer pixel takes. Strides and offsets below are counted with it, so a row 640 pixels
// wide is 2560 bytes long.
const int BYTES = 4;

// The row pointers lead into this object's own pixels, so the vector must not be resized, and the
// rows of a copy would still lead to the original's pixels.
struct frame {
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(PICTURE_WIDTH * PICTURE_HEIGHT, 0);
    std::vector<const std::uint16_t *> rows;

    frame()
    {
        for (int y = 0; y < PICTURE_HEIGHT; y++)
            rows.push_back(&pixels[static_cast<std::size_t>(y * PICTURE_WIDTH)]);
    }
    void fill(const picture_place &area, std::uint16_t value)
    {
        // Nothing is clipped here: the caller must keep the area inside the picture.
        for (int y = area.top; y < area.top + area.height; y++)
            for (int x = area.left; x < area.left + area.width; x++)
                pixels[static_cast<std::size_t>(y * PICTURE_WIDTH + x)] = value;
    }
};

// What happens in one frame: the frame's changes, then a buffer drawn.
enum step_kind { DRAW_0, DRAW_1, NOT_DRAWN, CHANGES_UNKNOWN, NEW_BUFFERS };

struct history_case {
    const char *what;
    int window_width;
    int window_height;
    std::vector<step_kind> steps;  // repeated for the run's frames
};

std::ostream &operator<<(std::ostream &out, const history_case &c)
{
    return out << c.what << " at " << c.window_width << "x" << c.window_height;
}

// The frame's next state: a few glyph cells anew, now and then most of it.
void change_frame(frame *now, std::mt19937 *random, int frame_number)
{
    // In a run of 36 frames this takes frames 10, 21 and 32, which fill all but the bottom 40 rows
    // with one colour. Frames 6, 13, 20, 27 and 34 change nothing, and the others get 1 to 30
    // cells, which may overlap.
    if (frame_number % 11 == 10) {
        now->fill({0, 0, PICTURE_WIDTH, PICTURE_HEIGHT - 40}, static_cast<std::uint16_t>((*random)()));
        return;
    }
    if (frame_number % 7 == 6)
        return;  // nothing changed
    const int cells = 1 + static_cast<int>((*random)() % 30);
    for (int cell = 0; cell < cells; cell++) {
        // The largest x is PICTURE_WIDTH - 10, so a cell's nine columns stay inside the picture,
        // as fill needs. Drawing x and y in statements of their own fixes the order of the random
        // numbers.
        const int x = static_cast<int>((*random)() % (PICTURE_WIDTH - 9));
        const int y = static_cast<int>((*random)() % (PICTURE_HEIGHT - 13));
        now->fill({x, y, 9, 13}, static_cast<std::uint16_t>((*random)()));
    }
}

// The right and bottom edges lie outside: an area with left 10 and width 9 holds columns 10 to 18.
bool in_area(const picture_place &area, int x, int y)
{
    return x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height;
}

class BufferHistory : public ::testing::TestWithParam<history_case> {};

TEST_P(BufferHistory, EveryBufferDrawnIsTheWholeFrameScaledAndItsDamageHoldsWhatDiffers)
{
    const history_case &c = GetParam();
    frame_scaler scaler;
    prepare_scaler(&scaler, c.window_width, c.window_height, {0, 0, c.window_width, c.window_height});
    const picture_place &shown = scaler.shown;
    const int stride = c.window_width * BYTES;
    // Byte offset of the picture's top left pixel in a buffer. A picture at 320,60 in a buffer
    // 1920 pixels wide would start at 60 * 7680 + 320 * 4 = 462080.
    const std::size_t corner = static_cast<std::size_t>(shown.top * stride + shown.left * BYTES);
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(c.window_height);
    std::vector<std::uint32_t> colours(FRAME_COLOUR_COUNT);
    fill_masked_colours(0xFF0000, 0x00FF00, 0x0000FF, 24, colours.data());

    // Buffers start as anything but the picture.
    std::vector<unsigned char> buffers[2] = {std::vector<unsigned char>(size, 0xEE),
                                             std::vector<unsigned char>(size, 0xEE)};
    // Starts with other bytes than the buffers do. That does no harm outside the picture, because
    // both checks look only at the shown area.
    std::vector<unsigned char> expected(size, 0);
    std::vector<unsigned char> on_screen(size, 0);  // the picture the compositor has
    // Until a first buffer is drawn, on_screen holds no picture to compare with, so the damage
    // check waits for this.
    bool anything_shown = false;

    frame now;
    frame_changes changes;
    ASSERT_TRUE(prepare_frame_changes(&changes));
    auto history = std::make_unique<buffer_history>();
    forget_buffers(history.get());
    // A fixed seed gives the same frames on each run, so a failure can be repeated.
    std::mt19937 random(21);
    // Enough for the 15 mixed steps twice and six more. There the large change of frame 21 is not
    // drawn, nor is frame 22, so buffer 1 has to catch up with it at frame 23.
    const int frames = 36;
    for (int frame_number = 0; frame_number < frames; frame_number++) {
        const step_kind step = c.steps[static_cast<std::size_t>(frame_number) % c.steps.size()];
        change_frame(&now, &random, frame_number);
        find_frame_changes(&changes, now.rows.data());
        // Each frame is noted, drawn or not, because a buffer drawn later has to make up for the
        // skipped ones too. Null stands for changes that are not known.
        note_frame_changes(history.get(), step == CHANGES_UNKNOWN ? nullptr : &changes);
        // Both buffers lose their picture along with the history, so a redraw that still relied on
        // the old contents would leave 0xEE bytes in the rows compared below.
        if (step == NEW_BUFFERS) {
            forget_buffers(history.get());
            buffers[0].assign(size, 0xEE);
            buffers[1].assign(size, 0xEE);
        }
        // on_screen stays as it was, so the next damage has to cover the changes of the skipped
        // frames as well.
        if (step == NOT_DRAWN)
            continue;
        // The steps with unknown changes and with new buffers draw too, into buffer 0.
        const int slot = step == DRAW_1 ? 1 : 0;
        // Copied before redraw_slot, which is handed the history to change, so that the check
        // below sees the damage as it stood before the drawing.
        const change_list damage = history->since_last;
        const bool whole_damage = history->last_slot < 0 || whole_picture(damage);
        redraw_slot(history.get(), slot, scaler, now.rows.data(), colours.data(), buffers[slot].data() + corner,
                    stride);

        scale_frame(scaler, now.rows.data(), colours.data(), expected.data() + corner, stride, BYTES);
        // Counts the failures of both checks: reporting stops at three a frame, and three wrong
        // rows leave out the damage check.
        int wrong = 0;
        for (int y = shown.top; y < shown.top + shown.height && wrong < 3; y++) {
            const std::size_t row = static_cast<std::size_t>(y * stride + shown.left * BYTES);
            // All four bytes of a pixel count, including the one the colour masks leave out, so
            // redraw_slot and scale_frame must fill it alike.
            if (std::memcmp(&buffers[slot][row], &expected[row], static_cast<std::size_t>(shown.width * BYTES)) != 0) {
                ADD_FAILURE() << "frame " << frame_number << ", buffer " << slot << ": row " << y
                              << " is not the frame's";
                wrong++;
            }
        }
        // Damage that is the whole picture holds every pixel, so there is nothing to look for.
        if (anything_shown && !whole_damage) {
            for (int y = 0; y < shown.height && wrong < 3; y++)
                for (int x = 0; x < shown.width && wrong < 3; x++) {
                    // Here x and y count from the picture's corner, as the scaled damage areas do,
                    // while the rows above count from the top of the buffer.
                    const std::size_t at = corner + static_cast<std::size_t>(y * stride + x * BYTES);
                    // Only missing damage is a failure; damaged pixels that did not change are
                    // allowed.
                    if (std::memcmp(&on_screen[at], &expected[at], BYTES) == 0)
                        continue;
                    bool damaged = false;
                    for (int index = 0; index < damage.count && !damaged; index++)
                        damaged = in_area(scaled_area(scaler, damage.areas[index]), x, y);
                    if (!damaged) {
                        ADD_FAILURE() << "frame " << frame_number << ": the pixel at " << x << "," << y
                                      << " differs from the one shown before but is not damaged";
                        wrong++;
                    }
                }
        }
        on_screen = expected;
        anything_shown = true;
    }
}

// Each buffer is drawn every second frame, so it has two frames' changes to make up for.
const std::vector<step_kind> TAKING_TURNS = {DRAW_0, DRAW_1};
// The compositor lets a buffer go before the next frame: the same one again.
const std::vector<step_kind> ONE_BUFFER = {DRAW_0};
// A buffer held for a while; frames the output does not show; changes lost.
const std::vector<step_kind> MIXED = {DRAW_0, DRAW_1,    DRAW_1,          DRAW_1, NOT_DRAWN, DRAW_0, NOT_DRAWN,
                                      NOT_DRAWN, DRAW_1, CHANGES_UNKNOWN, DRAW_0, DRAW_1,    NEW_BUFFERS, DRAW_0,
                                      DRAW_0};

INSTANTIATE_TEST_SUITE_P(Table, BufferHistory, ::testing::Values(
    history_case{"taking turns", 640, 480, TAKING_TURNS},
    history_case{"taking turns", 1280, 960, TAKING_TURNS},
    history_case{"taking turns", 2560, 1920, TAKING_TURNS},
    history_case{"one buffer", 1280, 960, ONE_BUFFER},
    history_case{"mixed", 640, 480, MIXED},
    history_case{"mixed", 1920, 1080, MIXED},
    history_case{"mixed", 2560, 1920, MIXED},
    // Frame pixels of two sizes (1366 is not a whole number of 640s).
    history_case{"mixed", 1366, 768, MIXED}));

// Changes kept over frames that are not drawn run out of room: the buffer is
// then redrawn whole, not left behind.
TEST(BufferHistoryRoom, ChangesBeyondTheRoomCountAsTheWholePicture)
{
    auto history = std::make_unique<buffer_history>();
    forget_buffers(history.get());
    frame_scaler scaler;
    prepare_scaler(&scaler, 640, 480, {0, 0, 640, 480});
    frame now;
    std::vector<std::uint32_t> colours(FRAME_COLOUR_COUNT, 0);
    std::vector<unsigned char> pixels(640 * 480 * BYTES, 0);
    // Drawn once first, so that the changes noted below are counted from a picture the slot
    // already has.
    redraw_slot(history.get(), 0, scaler, now.rows.data(), colours.data(), pixels.data(), 640 * BYTES);

    frame_changes changes;
    changes.count = MAX_FRAME_CHANGES;
    // Single pixels at the left edge of each band, then a row further down: index CHANGE_BANDS
    // gives {0, 1, 1, 1}.
    for (int index = 0; index < MAX_FRAME_CHANGES; index++)
        changes.areas[index] = {index % CHANGE_BANDS * CHANGE_BAND_WIDTH, index / CHANGE_BANDS, 1, 1};
    // The division rounds down, so these full lists still fit in the room.
    for (int frame_number = 0; frame_number < HISTORY_ROOM / MAX_FRAME_CHANGES; frame_number++)
        note_frame_changes(history.get(), &changes);
    EXPECT_FALSE(history->since_last.whole);
    EXPECT_FALSE(whole_picture(history->since_last));
    // One more full list cannot fit, whatever the division left over.
    note_frame_changes(history.get(), &changes);
    EXPECT_TRUE(history->since_last.whole);
    EXPECT_TRUE(whole_picture(history->since_last));
}

}  // namespace
