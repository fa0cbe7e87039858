/*
 * Works out which parts of the picture a buffer lacks, so that a redraw scales those areas instead
 * of the whole frame. Changes gather in since_last until redraw_slot draws a slot; before_last
 * holds what the slot drawn before that one lacks on top of them. A slot that is neither of these
 * two is redrawn whole, as is every slot after forget_buffers. A frame's changes must be noted
 * before its redraw.
 */
#include "buffer_history.h"

static void clear_list(change_list *list)
{
    list->whole = false;
    list->count = 0;
    list->pixels = 0;
}

static void make_whole(change_list *list)
{
    list->whole = true;
    list->count = 0;
    list->pixels = 0;
}

// Adds the areas to the list; it becomes whole when they do not fit.
static void add_areas(change_list *list, const picture_place *areas, int count)
{
    if (list->whole)
        return;
    // Areas are taken all together or not at all: with room for two left and three coming, the
    // list turns whole, which covers them.
    if (count > HISTORY_ROOM - list->count) {
        make_whole(list);
        return;
    }
    for (int index = 0; index < count; index++) {
        list->areas[list->count++] = areas[index];
        // Overlapping areas count twice, so the sum can exceed the pixels really changed.
        list->pixels += static_cast<long>(areas[index].width) * areas[index].height;
    }
}

static void add_list(change_list *list, const change_list &more)
{
    if (more.whole)
        make_whole(list);
    else
        add_areas(list, more.areas, more.count);
}

void forget_buffers(buffer_history *history)
{
    history->last_slot = -1;
    history->slot_before = -1;
    make_whole(&history->since_last);
    make_whole(&history->before_last);
}

void note_frame_changes(buffer_history *history, const frame_changes *changes)
{
    if (changes == nullptr)
        make_whole(&history->since_last);
    else
        add_areas(&history->since_last, changes->areas, changes->count);
}

bool whole_picture(const change_list &changes)
{
    return changes.whole || mostly_changed(changes.pixels);
}

// What the slot misses, into history->redraw.
static void list_missing(buffer_history *history, int slot)
{
    change_list *redraw = &history->redraw;
    clear_list(redraw);
    if (slot == history->last_slot) {
        add_list(redraw, history->since_last);
    } else if (slot == history->slot_before) {
        // With slots 0 and 1 taking turns and 1 drawn last, slot 0 lacks the changes that went
        // into 1 as well as those noted since.
        add_list(redraw, history->before_last);
        add_list(redraw, history->since_last);
    } else {
        make_whole(redraw);
    }
}

// The slot now holds the present frame.
static void note_drawn(buffer_history *history, int slot)
{
    if (slot == history->last_slot) {
        // The other buffer, if any, is a frame further behind.
        add_list(&history->before_last, history->since_last);
    } else {
        // The old last slot was up to date until since_last began, so that list alone is what it
        // now lacks; it must be copied before it is cleared below.
        history->slot_before = history->last_slot;
        clear_list(&history->before_last);
        add_list(&history->before_last, history->since_last);
        history->last_slot = slot;
    }
    clear_list(&history->since_last);
}

void redraw_slot(buffer_history *history, int slot, const frame_scaler &scaler,
                 const std::uint16_t *const *frame_rows, const std::uint32_t *colours, unsigned char *pixels,
                 int stride)
{
    list_missing(history, slot);
    const change_list &redraw = history->redraw;
    if (whole_picture(redraw)) {
        scale_frame(scaler, frame_rows, colours, pixels, stride, 4);
    } else {
        for (int index = 0; index < redraw.count; index++)
            scale_frame_area(scaler, frame_rows, colours, pixels, stride, 4, redraw.areas[index]);
    }
    // Comes last because it empties since_last, from which the redraw list was built.
    note_drawn(history, slot);
}
