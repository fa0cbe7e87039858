// The version record read back as Windows' version API reads it: a tree of
// blocks, each a length, a value length, a type, a key, then its value and
// its children on dword boundaries.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "resource_bytes.h"

namespace
{

// A block as read_block took it apart. The value pointer leads into the bytes that were read, so
// it holds only while they stay in place; key and children are the block's own.
struct version_block {
    std::string key;
    unsigned type; // 1 text, 0 binary
    const unsigned char *value;
    std::size_t value_size; // in bytes
    std::vector<version_block> children;
    bool sound; // false if the block does not fit where it is
};

// Reads the block at start, and through itself the blocks within it. Both offsets count from data,
// limit is one past the last usable byte, and start must not lie beyond it, as the unsigned
// subtraction would wrap. Every early return leaves sound false.
version_block read_block(const unsigned char *data, std::size_t start, std::size_t limit)
{
    version_block block{};
    if (limit - start < 6)
        return block;
    const std::size_t length = word_at(data, start);
    // A length below the six header bytes is refused also because the parent's loop steps by it: a
    // length of 0 would never move on.
    if (length < 6 || length > limit - start)
        return block;
    const std::size_t end = start + length;
    const std::size_t value_length = word_at(data, start + 2);
    block.type = word_at(data, start + 4);
    std::size_t offset = start + 6;
    block.key = utf16_at(data, end, &offset);
    // Padding counts from data, not from the block. In the root, 6 header bytes and 32 of key end
    // at 38, so the value starts at 40.
    offset = dword_aligned(offset);
    block.value_size = block.type == 1 ? 2 * value_length : value_length;
    // The padding may have carried offset past the end, so that is tested first; otherwise the
    // subtraction would wrap.
    if (offset > end || block.value_size > end - offset)
        return block;
    block.value = data + offset;
    offset = dword_aligned(offset + block.value_size);
    while (offset < end) {
        version_block child = read_block(data, offset, end);
        // One bad child leaves its parent unsound too, up to the root, so the tests need only ask
        // the root.
        if (!child.sound)
            return block;
        // A child's length leaves out the padding after it, so the step is rounded up to reach its
        // sibling.
        offset = dword_aligned(offset + word_at(data, offset));
        block.children.push_back(std::move(child));
    }
    block.sound = true;
    return block;
}

std::string text_value(const version_block &block)
{
    std::size_t offset = 0;
    return block.value_size == 0 ? "" : utf16_at(block.value, block.value_size, &offset);
}

// Without the resource the block returned is empty and not sound, which stops each test at its
// first assertion.
version_block version_record(void)
{
    const resource_bytes resource = embedded_resource(MAKEINTRESOURCEA(1), RT_VERSION);
    if (resource.data == nullptr)
        return {};
    // EXPECT rather than ASSERT, which can only be used in functions returning void.
    EXPECT_EQ(word_at(resource.data, 0), resource.size) << "the record's length is the resource's size";
    return read_block(resource.data, 0, resource.size);
}

TEST(version_record, fixed_part_says_version_0_of_a_windows_application)
{
    const version_block root = version_record();
    ASSERT_TRUE(root.sound);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    EXPECT_EQ(root.type, 0u);
    // Must stop the test on failure: the last field below, at 48, reads up to byte 52.
    ASSERT_EQ(root.value_size, 52u);
    const struct {
        const char *field;
        std::size_t offset;
        unsigned long value;
    } FIELDS[] = {
        {"signature", 0, 0xFEEF04BD},
        {"file version, high", 8, 0},
        {"file version, low", 12, 0},
        {"product version, high", 16, 0},
        {"product version, low", 20, 0},
        {"flags mask", 24, 0},
        {"flags", 28, 0},
        {"OS: VOS__WINDOWS32", 32, 4},
        {"type: VFT_APP", 36, 1},
        {"subtype", 40, 0},
        {"date, high", 44, 0},
        {"date, low", 48, 0},
    };
    for (const auto &field : FIELDS)
        EXPECT_EQ(dword_at(root.value, field.offset), field.value) << field.field;
}

TEST(version_record, holds_one_us_english_string_table_and_no_var_file_info)
{
    const version_block root = version_record();
    ASSERT_TRUE(root.sound);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].key, "StringFileInfo");
    for (const version_block &child : root.children)
        EXPECT_NE(child.key, "VarFileInfo");
    ASSERT_EQ(root.children[0].children.size(), 1u);
    EXPECT_EQ(root.children[0].children[0].key, "040904E4");
}

TEST(version_record, string_table_has_the_ten_keys_and_values)
{
    const version_block root = version_record();
    ASSERT_TRUE(root.sound);
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0].children.size(), 1u);
    const std::vector<version_block> &strings = root.children[0].children[0].children;

    std::vector<std::pair<std::string, std::string>> found;
    for (const version_block &string : strings) {
        EXPECT_EQ(string.type, 1u) << string.key;
        EXPECT_TRUE(string.children.empty()) << string.key;
        found.emplace_back(string.key, text_value(string));
        // The value length counts the terminator.
        EXPECT_EQ(string.value_size, 2 * (found.back().second.size() + 1)) << string.key;
    }
    // Stops here on a wrong count, since found[0] and begin() + 1 need at least one entry.
    ASSERT_EQ(found.size(), 10u);
    EXPECT_EQ(found[0].first, "Comments");
    // Searching backwards from position 0 finds only a match at the very start, so the text may go
    // on after these words.
    EXPECT_EQ(found[0].second.rfind("Made with Allegro and AlFont", 0), 0u) << found[0].second;
    const std::vector<std::pair<std::string, std::string>> rest(found.begin() + 1, found.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CompanyName", "Sorvane Developers"},
        {"FileDescription", "A Screensaver"},
        {"FileVersion", "0.0.0.0"},
        {"InternalName", "sorvane"},
        {"LegalCopyright", "Copyright (C) 2026 Sorvane Developers"},
        {"LegalTrademarks", "None"},
        {"OriginalFilename", "sorvane.scr"},
        {"ProductName", "Sorvane Screensaver"},
        {"ProductVersion", "0.1"},
    };
    // Compares the order of the strings as well as their contents.
    EXPECT_EQ(rest, expected);
}

} // namespace
