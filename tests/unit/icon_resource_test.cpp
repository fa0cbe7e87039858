// The ALLEGRO_ICON group and its one image, and the XPM lines made from
// them for Allegro's X11 window, read back by libXpm itself.
#include <gtest/gtest.h>

#include <X11/xpm.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "icon_xpm.h"
#include "resource_bytes.h"

namespace
{

// Checks the embedded icon at three stages: the group that names image 1, the raw bytes of that
// image, and the XPM lines decoded from it. The tests read the bitmap through fixed offsets and
// pixel_rgb, so libXpm's result is compared with a separate reading of the same bytes. The offsets
// hold only for a 40-byte header, a 256-entry colour table and 32 by 32 pixels of one byte, which
// is why tests assert the size before indexing. The last two tests alter copies of the resources
// and expect refusal.
constexpr std::size_t IMAGE_SIZE = 2216;
constexpr std::size_t PALETTE_OFFSET = 40;
constexpr std::size_t PIXELS_OFFSET = PALETTE_OFFSET + 1024;
// The mask takes the remaining 2216 - 2088 = 128 bytes: 32 rows of 32 bits, 4 bytes a row.
constexpr std::size_t MASK_OFFSET = PIXELS_OFFSET + 1024;

resource_bytes icon_image(void)
{
    return embedded_resource(MAKEINTRESOURCEA(1), RT_ICON);
}

// Colour of the pixel at column x, row y counted from the top.
unsigned long pixel_rgb(const unsigned char *image, int x, int y)
{
    // Bitmap rows are stored bottom up, so y = 0 reads the last stored row, starting at
    // PIXELS_OFFSET + 992. A row of 32 bytes is already a multiple of 4 and has no padding to
    // skip.
    const unsigned index = image[PIXELS_OFFSET + static_cast<std::size_t>((31 - y) * 32 + x)];
    // Table entries are 4 bytes in the order blue, green, red, reserved; index 3 starts at 40 + 12
    // = 52.
    const unsigned char *entry = image + PALETTE_OFFSET + 4 * index;
    return static_cast<unsigned long>(entry[2]) << 16 | static_cast<unsigned long>(entry[1]) << 8 | entry[0];
}

TEST(icon_group, has_one_32_by_32_entry_for_image_1)
{
    const resource_bytes group = embedded_resource("ALLEGRO_ICON", RT_GROUP_ICON);
    ASSERT_NE(group.data, nullptr);
    // A 6-byte group header and one 14-byte entry; the asserts stop the test before the fixed
    // offsets below could read past the data.
    ASSERT_EQ(group.size, 6u + 14u);
    EXPECT_EQ(word_at(group.data, 0), 0u); // reserved
    EXPECT_EQ(word_at(group.data, 2), 1u); // icons, not cursors
    EXPECT_EQ(word_at(group.data, 4), 1u); // entries
    const unsigned char *entry = group.data + 6;
    EXPECT_EQ(entry[0], 32);          // width
    EXPECT_EQ(entry[1], 32);          // height
    EXPECT_EQ(entry[2], 0);           // colour count
    EXPECT_EQ(entry[3], 0);           // reserved
    EXPECT_EQ(word_at(entry, 4), 1u); // planes
    EXPECT_EQ(word_at(entry, 6), 0u); // bit count
    EXPECT_EQ(dword_at(entry, 8), IMAGE_SIZE);
    EXPECT_EQ(word_at(entry, 12), 1u); // image id
}

TEST(icon_image, is_an_8_bit_bitmap_with_an_empty_mask)
{
    const resource_bytes image = icon_image();
    ASSERT_NE(image.data, nullptr);
    ASSERT_EQ(image.size, IMAGE_SIZE);
    // Width is the field's size in bytes and selects dword_at or word_at in the loop below.
    const struct {
        const char *field;
        std::size_t offset;
        std::size_t width;
        unsigned long value;
    } HEADER[] = {
        {"header size", 0, 4, 40},  {"width", 4, 4, 32},          {"height, picture and mask", 8, 4, 64},
        {"planes", 12, 2, 1},       {"bits per pixel", 14, 2, 8}, {"compression", 16, 4, 0},
        {"colours used", 32, 4, 0},
    };
    for (const auto &field : HEADER)
        EXPECT_EQ(field.width == 4 ? dword_at(image.data, field.offset) : word_at(image.data, field.offset),
                  field.value)
            << field.field;
    // A clear mask bit leaves the pixel opaque, so an all-zero mask shows the full square.
    for (std::size_t offset = MASK_OFFSET; offset < IMAGE_SIZE; offset++)
        EXPECT_EQ(image.data[offset], 0) << "mask byte " << offset - MASK_OFFSET;
}

// A pale letter on dark green: the S's middle stroke crosses the centre,
// the corners are background, and pale pixels are a fair share, not all.
TEST(icon_image, shows_a_pale_letter_on_dark_green)
{
    const resource_bytes image = icon_image();
    ASSERT_EQ(image.size, IMAGE_SIZE);
    auto red = [](unsigned long rgb) { return rgb >> 16 & 0xff; };
    auto green = [](unsigned long rgb) { return rgb >> 8 & 0xff; };
    // Blue is left out of the test, so both a white and a yellowish letter count as pale.
    auto pale = [&](unsigned long rgb) { return red(rgb) >= 180 && green(rgb) >= 230; };
    EXPECT_TRUE(pale(pixel_rgb(image.data, 16, 15)));
    const int corners[][2] = {{0, 0}, {31, 0}, {0, 31}, {31, 31}};
    for (const auto &corner : corners) {
        const unsigned long rgb = pixel_rgb(image.data, corner[0], corner[1]);
        EXPECT_LT(red(rgb), 80u);
        EXPECT_GT(green(rgb), red(rgb));
    }
    int pale_pixels = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            pale_pixels += pale(pixel_rgb(image.data, x, y)) ? 1 : 0;
    // More than 128 and fewer than 512 of the 1024 pixels.
    EXPECT_GT(pale_pixels, 32 * 32 / 8);
    EXPECT_LT(pale_pixels, 32 * 32 / 2);
}

// An XPM colour "#rrggbb" as a number; ~0 for any other form.
unsigned long xpm_rgb(const char *colour)
{
    // Names such as "None" and longer forms such as "#rrrrggggbbbb" give ~0, which no 24-bit pixel
    // colour can equal, so the comparison fails visibly.
    if (colour == nullptr || colour[0] != '#' || std::strlen(colour) != 7)
        return ~0ul;
    char *end = nullptr;
    const unsigned long rgb = std::strtoul(colour + 1, &end, 16);
    return *end == '\0' ? rgb : ~0ul;
}

// Colour table entries that some pixel uses.
unsigned used_colour_count(const unsigned char *image)
{
    bool used[256] = {};
    unsigned count = 0;
    // Counts table indices, not distinct colours: two used entries with the same RGB count as two.
    for (std::size_t offset = PIXELS_OFFSET; offset < MASK_OFFSET; offset++)
        if (!used[image[offset]]) {
            used[image[offset]] = true;
            count++;
        }
    return count;
}

// Each listed colour costs a round trip to the X server when the icon is set,
// so the lines list only the colours the pixels use.
TEST(icon_xpm, libxpm_reads_the_decoded_icon_pixel_for_pixel)
{
    const resource_bytes image = icon_image();
    ASSERT_EQ(image.size, IMAGE_SIZE);
    static icon_xpm xpm; // large; static keeps it off the stack
    // The name is in lower case here and in capitals in the group lookups; both have to find the
    // same group.
    ASSERT_TRUE(load_icon_xpm("allegro_icon", &xpm));
    const unsigned colours = used_colour_count(image.data);
    // One line of XPM values, one line per used colour, then one line per pixel row.
    EXPECT_EQ(xpm.line_count, 1 + static_cast<int>(colours) + 32);

    XpmImage parsed{};
    ASSERT_EQ(XpmCreateXpmImageFromData(const_cast<char **>(xpm.lines), &parsed, nullptr), XpmSuccess);
    EXPECT_EQ(parsed.width, 32u);
    EXPECT_EQ(parsed.height, 32u);
    EXPECT_EQ(parsed.ncolors, colours);
    if (parsed.width == 32 && parsed.height == 32)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                // libXpm stores pixels row by row from the top as indices into colorTable; the
                // bound is asserted before the index is used.
                const unsigned colour = parsed.data[y * 32 + x];
                ASSERT_LT(colour, parsed.ncolors);
                EXPECT_EQ(xpm_rgb(parsed.colorTable[colour].c_color), pixel_rgb(image.data, x, y))
                    << x << "," << y;
            }
    XpmFreeXpmImage(&parsed);
}

struct image_damage {
    const char *what;
    std::function<void(std::vector<unsigned char> *)> damage;
};

// Writes the value low byte first, so 4000 becomes A0 0F 00 00. The vector must already hold
// offset + 4 bytes.
void set_dword(std::vector<unsigned char> *image, std::size_t offset, unsigned long value)
{
    for (int byte = 0; byte < 4; byte++)
        (*image)[offset + static_cast<std::size_t>(byte)] = static_cast<unsigned char>(value >> (8 * byte));
}

// Each entry departs from the sound image in one respect, so a refusal points to the check
// concerned.
const image_damage IMAGE_DAMAGES[] = {
    {"header size past the end", [](auto *i) { set_dword(i, 0, 4000); }},
    {"header size too small", [](auto *i) { set_dword(i, 0, 12); }},
    {"16 pixels wide", [](auto *i) { set_dword(i, 4, 16); }},
    {"height without the mask", [](auto *i) { set_dword(i, 8, 32); }},
    {"two planes", [](auto *i) { (*i)[12] = 2; }},
    {"4 bits per pixel", [](auto *i) { (*i)[14] = 4; }},
    {"compressed", [](auto *i) { set_dword(i, 16, 1); }},
    {"more than 256 colours", [](auto *i) { set_dword(i, 32, 257); }},
    {"a pixel beyond a short colour table",
     [](auto *i) {
         // The buffer stays long enough for this layout, 104 + 1024 + 128 = 1256 of 2216 bytes, so
         // length is no ground for refusal; index 200 against 16 entries is.
         set_dword(i, 32, 16); // table of 16: the pixels now start at 40 + 64
         (*i)[40 + 64 + 5] = 200;
     }},
    {"mask cut short", [](auto *i) { i->pop_back(); }},
    {"nothing but a header", [](auto *i) { i->resize(40); }},
    {"less than a header", [](auto *i) { i->resize(39); }},
};

TEST(icon_xpm, refuses_images_of_another_form_or_cut_short)
{
    const resource_bytes image = icon_image();
    ASSERT_EQ(image.size, IMAGE_SIZE);
    static icon_xpm xpm;
    const std::vector<unsigned char> sound(image.data, image.data + image.size);
    // The unaltered bytes must decode first, or the refusals below would prove nothing.
    ASSERT_TRUE(decode_icon_xpm(sound.data(), sound.size(), &xpm));
    for (const image_damage &damage : IMAGE_DAMAGES) {
        SCOPED_TRACE(damage.what);
        std::vector<unsigned char> damaged = sound;
        damage.damage(&damaged);
        // Shrinking a vector keeps its old capacity, where a read past the end could go unnoticed;
        // a fresh copy lets a memory checker catch it.
        const std::vector<unsigned char> exact(damaged); // exactly sized
        EXPECT_FALSE(decode_icon_xpm(exact.data(), exact.size(), &xpm));
    }
}

TEST(icon_xpm, group_lookup_needs_a_sound_group_with_the_size)
{
    const resource_bytes group = embedded_resource("ALLEGRO_ICON", RT_GROUP_ICON);
    ASSERT_NE(group.data, nullptr);
    const std::vector<unsigned char> sound(group.data, group.data + group.size);
    WORD id = 0;
    EXPECT_TRUE(icon_group_image_id(sound.data(), sound.size(), 32, 32, &id));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(icon_group_image_id(sound.data(), sound.size(), 16, 16, &id));

    std::vector<unsigned char> cursors = sound;
    cursors[2] = 2;
    EXPECT_FALSE(icon_group_image_id(cursors.data(), cursors.size(), 32, 32, &id));
    std::vector<unsigned char> more_entries_than_bytes = sound;
    // Two entries would need 6 + 2 * 14 = 34 bytes, but only 20 are there.
    more_entries_than_bytes[4] = 2;
    EXPECT_FALSE(
        icon_group_image_id(more_entries_than_bytes.data(), more_entries_than_bytes.size(), 32, 32, &id));
    const std::vector<unsigned char> cut(sound.begin(), sound.end() - 1);
    EXPECT_FALSE(icon_group_image_id(cut.data(), cut.size(), 32, 32, &id));
}

} // namespace
