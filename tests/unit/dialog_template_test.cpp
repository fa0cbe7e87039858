// The settings dialog's template, read back field by field in the classic
// DLGTEMPLATE form that a dialog manager builds the window from.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resource_bytes.h"

namespace
{

// One control as read. The offset is not a field of the template: it records where the item was
// found, so that its alignment can be tested.
struct dialog_item {
    std::size_t offset;
    unsigned long style;
    unsigned long ex_style;
    short x, y, width, height;
    unsigned id;
    // 0xffff here says that the next word is a class number; a class given by name would have its
    // first letter in this place.
    unsigned class_mark;
    unsigned class_number;
    std::string text;
    unsigned creation_data_size;
};

struct dialog_template {
    unsigned long style;
    unsigned long ex_style;
    // What the header claims. The items vector holds what could be read, and is shorter when the
    // bytes run out.
    unsigned item_count;
    short x, y, width, height;
    unsigned menu;
    unsigned window_class;
    std::string caption;
    unsigned point_size;
    std::string face;
    std::vector<dialog_item> items;
    // Where reading stopped after the items; it stays 0 when the bytes end before them.
    std::size_t end;
};

// Reads what the template holds, stopping short rather than reading past
// its size (the assertions then fail on what is missing).
dialog_template read_dialog(const unsigned char *data, std::size_t size)
{
    // Everything starts as zero or empty, so an early return leaves plain values for the
    // assertions to fail on.
    dialog_template dialog{};
    if (size < 18)
        return dialog;
    dialog.style = dword_at(data, 0);
    dialog.ex_style = dword_at(data, 4);
    dialog.item_count = word_at(data, 8);
    dialog.x = short_at(data, 10);
    dialog.y = short_at(data, 12);
    dialog.width = short_at(data, 14);
    dialog.height = short_at(data, 16);
    std::size_t offset = 18;
    // Menu and class: 0 for none; anything else fails the test below, so
    // only the word is read.
    if (offset + 4 > size)
        return dialog;
    dialog.menu = word_at(data, offset);
    dialog.window_class = word_at(data, offset + 2);
    offset += 4;
    // utf16_at moves the offset past the text, and the next field is read from there, so these
    // reads must keep the template's order.
    dialog.caption = utf16_at(data, size, &offset);
    if (offset + 2 > size)
        return dialog;
    // The font fields are read without asking the style. They exist only under DS_SETFONT, which
    // the header test requires.
    dialog.point_size = word_at(data, offset);
    offset += 2;
    dialog.face = utf16_at(data, size, &offset);
    for (unsigned index = 0; index < dialog.item_count; index++) {
        dialog_item item{};
        // The rounding counts from the start of the template, so it agrees with boundaries in
        // memory only if the data itself starts on one. The controls test checks the real address.
        item.offset = dword_aligned(offset);
        // 18 bytes of fixed fields and two words for a class given by number.
        if (item.offset + 22 > size)
            break;
        item.style = dword_at(data, item.offset);
        item.ex_style = dword_at(data, item.offset + 4);
        item.x = short_at(data, item.offset + 8);
        item.y = short_at(data, item.offset + 10);
        item.width = short_at(data, item.offset + 12);
        item.height = short_at(data, item.offset + 14);
        item.id = word_at(data, item.offset + 16);
        item.class_mark = word_at(data, item.offset + 18);
        item.class_number = word_at(data, item.offset + 20);
        offset = item.offset + 22;
        item.text = utf16_at(data, size, &offset);
        if (offset + 2 > size)
            break;
        item.creation_data_size = word_at(data, offset);
        // The creation data is skipped unread. A size that leads past the end stops the next item
        // at its bounds check, or shows up as a wrong end after the last one.
        offset += 2 + item.creation_data_size;
        // Reached only when the whole item was read, so a cut item shows as a missing one.
        dialog.items.push_back(item);
    }
    dialog.end = offset;
    return dialog;
}

resource_bytes dialog_resource(void)
{
    return embedded_resource("ID_CONFIG_DLG", RT_DIALOG);
}

TEST(dialog_template, header_has_the_style_frame_caption_and_font)
{
    const resource_bytes resource = dialog_resource();
    ASSERT_NE(resource.data, nullptr);
    const dialog_template dialog = read_dialog(resource.data, resource.size);
    EXPECT_EQ(dialog.style, 0x90C800C0ul);
    // The same value spelled in flags, so that a failure can be read by name.
    EXPECT_EQ(dialog.style, static_cast<unsigned long>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                                       DS_MODALFRAME | DS_SETFONT));
    // Without either flag the position is relative to the owner window, neither centred nor
    // counted from the screen's corner.
    EXPECT_EQ(dialog.style & (DS_CENTER | DS_ABSALIGN), 0ul);
    EXPECT_EQ(dialog.ex_style, 0ul);
    EXPECT_EQ(dialog.item_count, 3u);
    EXPECT_EQ(dialog.x, 6);
    EXPECT_EQ(dialog.y, 18);
    EXPECT_EQ(dialog.width, 160);
    EXPECT_EQ(dialog.height, 64);
    EXPECT_EQ(dialog.menu, 0u);
    EXPECT_EQ(dialog.window_class, 0u);
    EXPECT_EQ(dialog.caption, "Sorvane - v0.1 Screensaver Setup");
    EXPECT_EQ(dialog.point_size, 8u);
    EXPECT_EQ(dialog.face, "MS Shell Dlg");
}

// The numbers by which a template names the system's predefined button and static classes.
constexpr unsigned BUTTON_CLASS = 0x0080;
constexpr unsigned STATIC_CLASS = 0x0082;

// In the order of dialog_item's fields. The leading 0 is the offset, which is not compared.
const dialog_item EXPECTED_ITEMS[] = {
    {0, 0x50010001, 0, 100, 8, 50, 14, IDOK, 0xffff, BUTTON_CLASS, "Yes", 0},
    {0, 0x50010000, 0, 100, 28, 50, 14, IDCANCEL, 0xffff, BUTTON_CLASS, "I Agree", 0},
    {0, 0x50020000, 0, 8, 8, 80, 80, 8, 0xffff, STATIC_CLASS,
     "The Problem is :\nChoice .\nThis conveniently\nsolves the Problem\n,doesn't it ?", 0},
};

TEST(dialog_template, controls_come_in_order_with_their_fields)
{
    const resource_bytes resource = dialog_resource();
    ASSERT_NE(resource.data, nullptr);
    const dialog_template dialog = read_dialog(resource.data, resource.size);
    // The loop indexes both lists by one counter, so unequal lengths must end the test here.
    ASSERT_EQ(dialog.items.size(), std::size(EXPECTED_ITEMS));
    for (std::size_t index = 0; index < dialog.items.size(); index++) {
        SCOPED_TRACE(index);
        const dialog_item &item = dialog.items[index];
        const dialog_item &expected = EXPECTED_ITEMS[index];
        EXPECT_EQ(item.style, expected.style);
        EXPECT_EQ(item.ex_style, expected.ex_style);
        EXPECT_EQ(item.x, expected.x);
        EXPECT_EQ(item.y, expected.y);
        EXPECT_EQ(item.width, expected.width);
        EXPECT_EQ(item.height, expected.height);
        EXPECT_EQ(item.id, expected.id);
        EXPECT_EQ(item.class_mark, expected.class_mark);
        EXPECT_EQ(item.class_number, expected.class_number);
        EXPECT_EQ(item.text, expected.text);
        EXPECT_EQ(item.creation_data_size, expected.creation_data_size);
        // Each item starts on a dword boundary in memory, where a reader of
        // DLGITEMTEMPLATE expects it.
        EXPECT_EQ((reinterpret_cast<std::uintptr_t>(resource.data) + item.offset) % 4, 0u);
    }
    // The items account for the resource to its last byte, with nothing cut off and nothing left
    // over.
    EXPECT_EQ(dialog.end, resource.size);
}

} // namespace
