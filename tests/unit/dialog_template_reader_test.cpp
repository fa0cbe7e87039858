// Reading classic dialog templates: every field of the settings dialog,
// the field forms a template may use, item alignment, and bytes that must be
// refused without being read past their end.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog_template.h"
#include "template_bytes.h"

namespace {

// Parses a copy of exactly `size` bytes on the heap, so that a read past
// the end is caught by the address sanitizer.
bool parse_copy(const byte_string &bytes, std::size_t size, dialog_template *dialog)
{
    // A size of 0 still hands the parser a real pointer, so refusing an empty template is tested
    // apart from refusing a null one.
    unsigned char *copy = new unsigned char[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(copy, bytes.data(), size);
    const bool parsed = parse_dialog_template(copy, size, dialog);
    // The copy is gone before the caller looks at the dialog, so the parsed texts must be the
    // dialog's own and not point into the template.
    delete[] copy;
    return parsed;
}

TEST(DialogTemplateReader, ReadsTheSettingsDialog)
{
    const byte_string bytes = settings_dialog_bytes();
    dialog_template dialog;
    ASSERT_TRUE(parse_copy(bytes, bytes.size(), &dialog));

    // Bit 0x40 of this style is DS_SETFONT, which is why a point size and a face name are expected
    // below.
    EXPECT_EQ(dialog.style, 0x90C800C0u);
    EXPECT_EQ(dialog.ex_style, 0u);
    EXPECT_EQ(dialog.x, 6);
    EXPECT_EQ(dialog.y, 18);
    EXPECT_EQ(dialog.width, 160);
    EXPECT_EQ(dialog.height, 64);
    // An absent menu or class reads as an empty text, not as number 0.
    EXPECT_FALSE(dialog.menu.is_number);
    EXPECT_EQ(dialog.menu.text, "");
    EXPECT_FALSE(dialog.window_class.is_number);
    EXPECT_EQ(dialog.window_class.text, "");
    EXPECT_EQ(dialog.caption, "Sorvane - v0.1 Screensaver Setup");
    EXPECT_TRUE(dialog.has_font);
    EXPECT_EQ(dialog.point_size, 8);
    EXPECT_EQ(dialog.face_name, "MS Shell Dlg");

    // Only what differs between the controls is listed; what they share, such as a class given by
    // number and no creation data, is checked as constants in the loop.
    struct expected_item {
        std::uint32_t style;
        int x, y, width, height;
        unsigned id;
        unsigned class_number;
        const char *text;
    };
    const expected_item expected[] = {
        {0x50010001, 100, 8, 50, 14, 1, BUTTON_CLASS, "Yes"},
        {0x50010000, 100, 28, 50, 14, 2, BUTTON_CLASS, "I Agree"},
        {0x50020000, 8, 8, 80, 80, 8, STATIC_CLASS,
         "The Problem is :\nChoice .\nThis conveniently\nsolves the Problem\n,doesn't it ?"},
    };
    // This must stop the test on a wrong count, since the loop indexes three items without looking
    // at the size again.
    ASSERT_EQ(dialog.items.size(), 3u);
    for (std::size_t index = 0; index < 3; index++) {
        SCOPED_TRACE(index);
        const dialog_item &item = dialog.items[index];
        EXPECT_EQ(item.style, expected[index].style);
        EXPECT_EQ(item.ex_style, 0u);
        EXPECT_EQ(item.x, expected[index].x);
        EXPECT_EQ(item.y, expected[index].y);
        EXPECT_EQ(item.width, expected[index].width);
        EXPECT_EQ(item.height, expected[index].height);
        EXPECT_EQ(item.id, expected[index].id);
        EXPECT_TRUE(item.window_class.is_number);
        EXPECT_EQ(item.window_class.number, expected[index].class_number);
        EXPECT_FALSE(item.text.is_number);
        EXPECT_EQ(item.text.text, expected[index].text);
        EXPECT_EQ(item.creation_data_size, 0u);
    }
}

// A template that uses the other forms: a menu and a text by number, a
// window class and a control class by name, creation data, negative
// positions, no font, characters beyond ASCII.
TEST(DialogTemplateReader, ReadsNumbersNamesCreationDataAndWideCharacters)
{
    byte_string bytes;
    put_dword(&bytes, 0x80C80000);  // no DS_SETFONT: no font fields follow
    put_dword(&bytes, 0x00000008);
    put_word(&bytes, 2);
    // Positions and sizes are signed 16-bit values: read as unsigned, -5 would come back as 65531.
    // The next two lines take both ends of the range.
    put_short(&bytes, -5);
    put_short(&bytes, -32768);
    put_short(&bytes, 32767);
    put_short(&bytes, 0);
    put_ordinal(&bytes, 7);          // menu 7
    put_string(&bytes, u"Klasse");  // window class by name
    put_string(&bytes, u"Gr\u00fc\u00dfe \u20ac \U0001F600");

    // The caption's last character is a surrogate pair, so it takes 10 units and a zero, 22 bytes.
    // With 18 bytes of header, 4 of menu and 14 of class name, that ends at offset 58, and the
    // item starts at 60.
    align_to_dword(&bytes);
    put_dword(&bytes, 0x50000003);
    put_dword(&bytes, 0x00000200);
    put_short(&bytes, -1);
    put_short(&bytes, 2);
    put_short(&bytes, 3);
    put_short(&bytes, 4);
    // The largest id has the same bits as the mark that announces a number, but here it is a plain
    // field. It must come back as 65535, neither -1 nor a mark.
    put_word(&bytes, 0xFFFF);
    // The name is expected back letter for letter, not turned into the number of the class it
    // names.
    put_string(&bytes, u"sTaTiC");
    put_ordinal(&bytes, 101);        // text: resource 101
    put_word(&bytes, 3);             // three bytes of creation data
    // An odd count puts the next item off its boundary. This item starts at 60 and its data ends
    // at 101, so the following one belongs at 104.
    bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC});

    put_item(&bytes, 0x50010000, 1, 1, 1, 1, 9, BUTTON_CLASS, u"After");

    dialog_template dialog;
    ASSERT_TRUE(parse_copy(bytes, bytes.size(), &dialog));
    EXPECT_EQ(dialog.ex_style, 8u);
    EXPECT_EQ(dialog.x, -5);
    EXPECT_EQ(dialog.y, -32768);
    EXPECT_EQ(dialog.width, 32767);
    EXPECT_TRUE(dialog.menu.is_number);
    EXPECT_EQ(dialog.menu.number, 7u);
    EXPECT_EQ(dialog.window_class.text, "Klasse");
    // The literal is split before the e because e is a hexadecimal digit and would otherwise be
    // read as part of the \x9F escape. The last four bytes are the surrogate pair joined into one
    // character.
    EXPECT_EQ(dialog.caption, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_FALSE(dialog.has_font);
    ASSERT_EQ(dialog.items.size(), 2u);

    const dialog_item &first = dialog.items[0];
    EXPECT_EQ(first.ex_style, 0x200u);
    EXPECT_EQ(first.x, -1);
    EXPECT_EQ(first.id, 0xFFFFu);
    EXPECT_FALSE(first.window_class.is_number);
    EXPECT_EQ(first.window_class.text, "sTaTiC");
    EXPECT_TRUE(first.text.is_number);
    EXPECT_EQ(first.text.number, 101u);
    EXPECT_EQ(first.creation_data_size, 3u);
    // The next item is found past the creation data, on its 4-byte boundary.
    EXPECT_EQ(dialog.items[1].id, 9u);
    EXPECT_EQ(dialog.items[1].text.text, "After");
}

TEST(DialogTemplateReader, TurnsLoneSurrogatesIntoReplacementCharacters)
{
    byte_string bytes;
    put_dialog_header(&bytes, 0, 0, 0, 0, 10, 10);
    // Three ways to be alone: a high half before an ordinary letter, a low half with no high one
    // before it, and a high half at the very end. The last two stand next to each other in the
    // wrong order, so they make no pair.
    put_string(&bytes, std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00), char16_t(0xD83D)});
    dialog_template dialog;
    ASSERT_TRUE(parse_copy(bytes, bytes.size(), &dialog));
    // Each lone half gives its own U+FFFD, EF BF BD in UTF-8, and the b after the first one must
    // not be swallowed with it.
    EXPECT_EQ(dialog.caption, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Whatever the caption's length, the padding before the first item is what
// a resource compiler writes, and the item reads the same.
TEST(DialogTemplateReader, FindsItemsOnTheirBoundaryAfterCaptionsOfAnyLength)
{
    // The caption starts at offset 22, after 18 bytes of header and the empty menu and class
    // words. With its closing zero it ends at 24, 26, 28, 30 or 32, so the padding alternates
    // between none and two bytes.
    for (const std::u16string caption : {u"", u"a", u"ab", u"abc", u"abcd"}) {
        SCOPED_TRACE(caption.size());
        byte_string bytes;
        put_dialog_header(&bytes, 0, 1, 0, 0, 10, 10);
        put_string(&bytes, caption);
        put_item(&bytes, 0x50010001, 11, 12, 13, 14, 15, BUTTON_CLASS, u"x");
        dialog_template dialog;
        ASSERT_TRUE(parse_copy(bytes, bytes.size(), &dialog));
        ASSERT_EQ(dialog.items.size(), 1u);
        EXPECT_EQ(dialog.items[0].style, 0x50010001u);
        EXPECT_EQ(dialog.items[0].x, 11);
        EXPECT_EQ(dialog.items[0].height, 14);
        EXPECT_EQ(dialog.items[0].id, 15u);
        EXPECT_EQ(dialog.items[0].text.text, "x");
    }
}

TEST(DialogTemplateReader, AcceptsPaddingAfterTheLastItem)
{
    byte_string bytes = settings_dialog_bytes();
    // Six bytes are more than alignment could ever ask for, so the parser has to stop at the item
    // count and not insist on using up the input.
    bytes.insert(bytes.end(), 6, 0);
    dialog_template dialog;
    EXPECT_TRUE(parse_copy(bytes, bytes.size(), &dialog));
}

TEST(DialogTemplateReader, RefusesEveryTruncation)
{
    const byte_string bytes = settings_dialog_bytes();
    // Size 0 is included and the full size is left out, since that one must parse. Cuts within the
    // last item's creation data count must be refused too.
    for (std::size_t size = 0; size < bytes.size(); size++) {
        dialog_template dialog;
        EXPECT_FALSE(parse_copy(bytes, size, &dialog)) << "cut at " << size;
    }
    dialog_template dialog;
    // The size is large enough for a header, so it is the null pointer that has to be refused. The
    // call is direct because parse_copy never passes null.
    EXPECT_FALSE(parse_dialog_template(nullptr, 100, &dialog));
}

struct malformed_case {
    const char *name;
    byte_string bytes;
};

// Overwrites two bytes, low byte first, in its own copy, so the caller's template stays good for
// the next case. Both at and at + 1 must lie inside the bytes.
byte_string with_word_at(byte_string bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
    return bytes;
}

TEST(DialogTemplateReader, RefusesMalformedTemplates)
{
    const byte_string good = settings_dialog_bytes();

    byte_string extended;  // DLGTEMPLATEEX: version 1, signature 0xFFFF
    put_word(&extended, 1);
    put_word(&extended, 0xFFFF);
    // The two words replace the four bytes of the style, so the rest keeps its offsets. Taken for
    // the classic form, this would be a dialog with style 0xFFFF0001.
    extended.insert(extended.end(), good.begin() + 4, good.end());

    byte_string unterminated;
    put_dialog_header(&unterminated, 0, 0, 0, 0, 10, 10);
    put_word(&unterminated, 'a');
    put_word(&unterminated, 'b');

    byte_string menu_number_cut;
    put_dialog_header(&menu_number_cut, 0, 0, 0, 0, 10, 10);
    // Keeps the fixed header and drops the menu and class words. The mark added next promises a
    // number, but the bytes end right after it.
    menu_number_cut.resize(18);
    put_word(&menu_number_cut, 0xFFFF);

    byte_string creation_data_past_end;
    put_dialog_header(&creation_data_past_end, 0, 1, 0, 0, 10, 10);
    put_string(&creation_data_past_end, u"");
    put_item(&creation_data_past_end, 0, 0, 0, 1, 1, 1, STATIC_CLASS, u"");
    // The last word of an item without creation data is its count. It is raised to 40 and only 39
    // bytes are added, so the data is short by a single byte.
    creation_data_past_end = with_word_at(creation_data_past_end, creation_data_past_end.size() - 2, 40);
    creation_data_past_end.resize(creation_data_past_end.size() + 39);

    // Offset 8 holds the item count, 3 in the settings dialog. A count of 4 sends the parser
    // looking for one more item where the bytes have ended.
    const malformed_case cases[] = {
        {"extended form", extended},
        {"more items than the bytes hold", with_word_at(good, 8, 0xFFFF)},
        {"one item more than there is", with_word_at(good, 8, 4)},
        {"caption without its end", unterminated},
        {"menu number cut off", menu_number_cut},
        {"creation data past the end", creation_data_past_end},
    };
    for (const malformed_case &bad : cases) {
        dialog_template dialog;
        EXPECT_FALSE(parse_copy(bad.bytes, bad.bytes.size(), &dialog)) << bad.name;
    }
}

}  // namespace
