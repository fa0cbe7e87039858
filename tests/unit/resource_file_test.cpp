// The .res reader on files built here byte by byte: lookups in every form
// FindResourceA accepts, and damaged or cut-off files, each read from a
// buffer of exactly its size so that any read past the end shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resource_file.h"

namespace
{

// Builds .res files in memory and hands them to resource_file_is_valid, find_resource_entry and
// resource_entry_at. The put_ functions append fields to a byte vector, put_entry joins them into
// one entry, and build_file puts the empty leading entry in front and pads between entries. It can
// also report where entries start and end, which the tests use to aim lookups, cuts and damage.
// Two tables drive most of the checks: LOOKUPS asks an intact sample file, and DAMAGES spoils a
// fresh copy of it for each row.
typedef std::vector<unsigned char> bytes;

// A type or name: a number, or text (Latin-1, stored as UTF-16).
struct test_key {
    // Counts only while text is empty; put_key decides by the text, so named("") would be written
    // as the number 0.
    WORD number;
    std::string text;
};

test_key numbered(WORD number)
{
    return {number, ""};
}

test_key named(const char *text)
{
    return {0, text};
}

struct test_entry {
    test_key type;
    test_key name;
    WORD language;
    std::string data;
};

void put_word(bytes *out, unsigned value)
{
    // Low byte first, as the format stores it: 0x0409 becomes 09 04. Bits above the sixteenth are
    // dropped.
    out->push_back(static_cast<unsigned char>(value & 0xff));
    out->push_back(static_cast<unsigned char>(value >> 8 & 0xff));
}

void put_dword(bytes *out, unsigned long value)
{
    put_word(out, value & 0xffff);
    put_word(out, value >> 16 & 0xffff);
}

void put_key(bytes *out, const test_key &key)
{
    if (key.text.empty()) {
        // The word 0xffff marks a number; text has no mark and runs to a zero word.
        put_word(out, 0xffff);
        put_word(out, key.number);
        return;
    }
    // The cast keeps Latin-1 letters whole: where char is signed, "\xc9" would otherwise be
    // widened to 0xffc9 and not 0x00c9.
    for (char c : key.text)
        put_word(out, static_cast<unsigned char>(c));
    put_word(out, 0);
}

void pad_to_dword(bytes *out)
{
    // Counts from the start of the vector it is given. That also suits the keys built on their
    // own, since they begin 8 bytes into a header that itself starts on a multiple of four.
    while (out->size() % 4 != 0)
        out->push_back(0);
}

void put_entry(bytes *file, const test_entry &entry)
{
    // The keys are built apart because the header size, which depends on their length, is written
    // before them.
    bytes keys;
    put_key(&keys, entry.type);
    put_key(&keys, entry.name);
    pad_to_dword(&keys);
    put_dword(file, entry.data.size());
    // 8 bytes for the two sizes, the padded keys, and 16 for the fixed fields after them. With two
    // numbers as keys that is 8 + 8 + 16 = 32. The data size written before it leaves out any
    // padding.
    put_dword(file, 8 + keys.size() + 16);
    file->insert(file->end(), keys.begin(), keys.end());
    put_dword(file, 0);     // data version
    put_word(file, 0x1030); // memory flags
    put_word(file, entry.language);
    put_dword(file, 0); // version
    put_dword(file, 0); // characteristics
    file->insert(file->end(), entry.data.begin(), entry.data.end());
}

// Also gives the offset of each entry's header, the leading empty one first,
// and each entry's end before its padding.
bytes build_file(const std::vector<test_entry> &entries, std::vector<std::size_t> *offsets = nullptr,
                 std::vector<std::size_t> *data_ends = nullptr)
{
    bytes file;
    // The file opens with an empty entry of 32 bytes whose type and name are both 0.
    put_entry(&file, {numbered(0), numbered(0), 0, ""});
    if (offsets != nullptr)
        offsets->push_back(0);
    for (const test_entry &entry : entries) {
        // Slot 0 belongs to the leading entry, so entries[i] starts at offsets[i + 1], while its
        // data ends at data_ends[i].
        if (offsets != nullptr)
            offsets->push_back(file.size());
        put_entry(&file, entry);
        if (data_ends != nullptr)
            data_ends->push_back(file.size());
        pad_to_dword(&file);
    }
    return file;
}

// The order matters, as tests address these rows by position. The English string stands before the
// neutral one, so a lookup that simply took the first match would return the wrong data.
const std::vector<test_entry> SAMPLE_ENTRIES = {
    {numbered(5), named("ID_CONFIG_DLG"), 0, "dialog"},
    {numbered(5), named("Mixed_Case"), 0, "mixed"},
    {numbered(14), named("ALLEGRO_ICON"), 0, "group"},
    {numbered(3), numbered(1), 0, "ico"}, // odd size: the next entry is padded
    {numbered(6), numbered(1), 0x0409, "english"},
    {numbered(6), numbered(1), 0, "neutral"},
    {numbered(16), numbered(1), 0x0409, "version"},
    {named("MyData"), numbered(7), 0, "custom"},
    {named("MyData"), named("\xc9t\xc9"), 0, "latin"},
};

bytes sample_file(std::vector<std::size_t> *offsets = nullptr, std::vector<std::size_t> *data_ends = nullptr)
{
    return build_file(SAMPLE_ENTRIES, offsets, data_ends);
}

std::string data_of(const resource_entry &entry)
{
    // The length is passed explicitly, because the data in the file has no terminator of its own.
    return std::string(reinterpret_cast<const char *>(entry.data), entry.data_size);
}

struct lookup_case {
    const char *what;
    LPCSTR type;
    LPCSTR name;
    resource_lookup result;
    const char *data;
};

// The failures are told apart: a type the file lacks, a type present without that name, and a
// query that is no valid key. "#0001" is the number 1, but "#000001" is refused for its sixth
// digit, and "1" without the # is text.
const lookup_case LOOKUPS[] = {
    {"name as written", RT_DIALOG, "ID_CONFIG_DLG", RESOURCE_FOUND, "dialog"},
    {"name in lower case", RT_DIALOG, "id_config_dlg", RESOURCE_FOUND, "dialog"},
    {"type as #5, name in mixed case", "#5", "Id_Config_Dlg", RESOURCE_FOUND, "dialog"},
    {"stored name in mixed case", RT_DIALOG, "MIXED_CASE", RESOURCE_FOUND, "mixed"},
    {"Latin-1 letters fold too", "mydata", "\xe9T\xe9", RESOURCE_FOUND, "latin"},
    {"group by name", RT_GROUP_ICON, "allegro_icon", RESOURCE_FOUND, "group"},
    {"number", RT_ICON, MAKEINTRESOURCEA(1), RESOURCE_FOUND, "ico"},
    {"number as #1", RT_ICON, "#1", RESOURCE_FOUND, "ico"},
    {"number as #0001", "#3", "#0001", RESOURCE_FOUND, "ico"},
    {"named type, numbered name", "MYDATA", MAKEINTRESOURCEA(7), RESOURCE_FOUND, "custom"},
    {"neutral language preferred", RT_STRING, MAKEINTRESOURCEA(1), RESOURCE_FOUND, "neutral"},
    {"only language taken", RT_VERSION, MAKEINTRESOURCEA(1), RESOURCE_FOUND, "version"},
    {"prefix of a name", RT_DIALOG, "ID_CONFIG", RESOURCE_NAME_MISSING, nullptr},
    {"name with more after it", RT_DIALOG, "ID_CONFIG_DLG2", RESOURCE_NAME_MISSING, nullptr},
    {"text \"1\" is not number 1", RT_ICON, "1", RESOURCE_NAME_MISSING, nullptr},
    {"other number", RT_ICON, MAKEINTRESOURCEA(2), RESOURCE_NAME_MISSING, nullptr},
    {"largest number", RT_ICON, "#65535", RESOURCE_NAME_MISSING, nullptr},
    {"name under another type", RT_ICON, "ID_CONFIG_DLG", RESOURCE_NAME_MISSING, nullptr},
    {"missing numbered type", MAKEINTRESOURCEA(99), MAKEINTRESOURCEA(1), RESOURCE_TYPE_MISSING, nullptr},
    {"missing named type", "OTHER", MAKEINTRESOURCEA(1), RESOURCE_TYPE_MISSING, nullptr},
    {"the file's empty leading entry", "#0", "#0", RESOURCE_TYPE_MISSING, nullptr},
    {"# alone", RT_DIALOG, "#", RESOURCE_BAD_QUERY, nullptr},
    {"# and a letter", RT_DIALOG, "#12a", RESOURCE_BAD_QUERY, nullptr},
    {"# and a sign", RT_DIALOG, "#-1", RESOURCE_BAD_QUERY, nullptr},
    {"# above 65535", RT_DIALOG, "#65536", RESOURCE_BAD_QUERY, nullptr},
    {"# with six digits", RT_DIALOG, "#000001", RESOURCE_BAD_QUERY, nullptr},
    {"null name", RT_DIALOG, nullptr, RESOURCE_BAD_QUERY, nullptr},
    {"null type", nullptr, "ID_CONFIG_DLG", RESOURCE_BAD_QUERY, nullptr},
};

TEST(resource_file, finds_resources_as_win32_does)
{
    const bytes file = sample_file();
    ASSERT_TRUE(resource_file_is_valid(file.data(), file.size()));
    for (const lookup_case &lookup : LOOKUPS) {
        SCOPED_TRACE(lookup.what);
        // A fresh entry for each row, so that a result cannot be left over from the row before.
        resource_entry found{};
        EXPECT_EQ(find_resource_entry(file.data(), file.size(), lookup.type, lookup.name, &found),
                  lookup.result);
        if (lookup.result == RESOURCE_FOUND) {
            EXPECT_EQ(data_of(found), lookup.data);
        }
    }
}

TEST(resource_file, reports_where_a_found_entry_starts_and_its_fields)
{
    std::vector<std::size_t> offsets;
    const bytes file = sample_file(&offsets);
    resource_entry found{};
    ASSERT_EQ(find_resource_entry(file.data(), file.size(), RT_STRING, MAKEINTRESOURCEA(1), &found),
              RESOURCE_FOUND);
    // Index 6 is the sixth sample entry, the neutral string, and not the English one just before
    // it.
    EXPECT_EQ(found.offset, offsets[6]);
    EXPECT_EQ(found.language, 0);
    EXPECT_EQ(found.memory_flags, 0x1030);
    EXPECT_TRUE(found.type.is_number);
    EXPECT_EQ(found.type.number, 6);
}

TEST(resource_file, entry_at_accepts_only_the_start_of_a_resource)
{
    std::vector<std::size_t> offsets;
    const bytes file = sample_file(&offsets);
    for (std::size_t index = 1; index < offsets.size(); index++) {
        resource_entry entry{};
        ASSERT_TRUE(resource_entry_at(file.data(), file.size(), offsets[index], &entry)) << index;
        EXPECT_EQ(data_of(entry), SAMPLE_ENTRIES[index - 1].data);
    }
    // In order: the leading entry, a place inside a header, the tail of an entry's data, the end
    // of the file, and beyond it. These are all multiples of four, so alignment alone cannot be
    // what rules them out.
    const std::size_t not_starts[] = {0, offsets[1] + 4, offsets[2] - 4, file.size(), file.size() + 4};
    for (std::size_t offset : not_starts) {
        resource_entry entry{};
        EXPECT_FALSE(resource_entry_at(file.data(), file.size(), offset, &entry)) << offset;
    }
}

// Every cut of the file is a whole file only where an entry ends, with or
// without its padding; a whole file still finds what it holds.
TEST(resource_file, rejects_every_truncation_that_splits_an_entry)
{
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> data_ends;
    const bytes whole = sample_file(&offsets, &data_ends);
    auto is_end = [](const std::vector<std::size_t> &ends, std::size_t size) {
        return std::find(ends.begin(), ends.end(), size) != ends.end();
    };
    for (std::size_t size = 0; size < whole.size(); size++) {
        const bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        // offsets[0] is 0, so the empty cut has to be excluded by hand. The first sample entry
        // starts at 32, with a 56-byte header and 6 bytes of data: cuts at 94 and 96 are whole
        // files, but 95 splits the padding.
        const bool whole_file = size > 0 && (is_end(offsets, size) || is_end(data_ends, size));
        EXPECT_EQ(resource_file_is_valid(cut.data(), cut.size()), whole_file) << size;
        resource_entry found{};
        const resource_lookup result =
            find_resource_entry(cut.data(), cut.size(), RT_DIALOG, "ID_CONFIG_DLG", &found);
        // A valid cut that ends before the first sample entry does holds only the leading entry,
        // so even the type is missing.
        const resource_lookup expected = !whole_file            ? RESOURCE_BAD_FILE
                                         : size >= data_ends[0] ? RESOURCE_FOUND
                                                                : RESOURCE_TYPE_MISSING;
        EXPECT_EQ(result, expected) << size;
    }
}

void set_dword(bytes *file, std::size_t offset, unsigned long value)
{
    bytes encoded;
    put_dword(&encoded, value);
    // Overwrites four bytes in place, so the file keeps its size and the other offsets stay true;
    // the offset must leave four bytes before the end.
    std::memcpy(file->data() + offset, encoded.data(), 4);
}

struct damage_case {
    const char *what;
    // Gets the sample file and its offsets, and may change some bytes or replace the file
    // altogether.
    std::function<void(bytes *file, const std::vector<std::size_t> &offsets)> damage;
};

// From an entry's start, the data size is at 0, the header size at 4 and the type at 8. o[4] is
// "ico", with a 32-byte header and 3 bytes of data: 28 is too short for its fields, 34 is no
// multiple of four, and a data size of 8 runs four bytes into the next header. o[1] has 32 bytes
// of keys, so a header of 40 ends right after them.
const damage_case DAMAGES[] = {
    {"leading entry holds data", [](bytes *f, const auto &) { set_dword(f, 0, 4); }},
    {"leading entry has a type", [](bytes *f, const auto &) { set_dword(f, 8, 0x0005ffff); }},
    {"header shorter than its fields", [](bytes *f, const auto &o) { set_dword(f, o[4] + 4, 28); }},
    {"header size not a dword multiple", [](bytes *f, const auto &o) { set_dword(f, o[4] + 4, 34); }},
    {"header past the end", [](bytes *f, const auto &o) { set_dword(f, o[4] + 4, 0xfffffff0); }},
    {"data past the end", [](bytes *f, const auto &o) { set_dword(f, o[4], 0xffffffff); }},
    {"data overlapping the next header", [](bytes *f, const auto &o) { set_dword(f, o[4], 8); }},
    {"fixed fields cut off by the header size", [](bytes *f, const auto &o) { set_dword(f, o[1] + 4, 40); }},
    {"text type without its terminator",
     [](bytes *f, const auto &) {
         // Otherwise sound: one 32-byte header whose type runs on to its end.
         *f = build_file({});
         put_dword(f, 0);
         put_dword(f, 32);
         // 8 bytes of sizes and these 24 make up the 32 declared, with no zero word among them to
         // end the text.
         f->insert(f->end(), 24, 'A');
     }},
    {"text name without its terminator",
     [](bytes *f, const auto &) {
         *f = build_file({});
         put_dword(f, 0);
         put_dword(f, 32);
         put_word(f, 0xffff);
         put_word(f, 5);
         // The numbered type takes 4 of the 24 bytes after the sizes, and the unended name fills
         // the other 20.
         f->insert(f->end(), 20, 'A');
     }},
    {"no room left for the name",
     [](bytes *f, const auto &) {
         // A text type that fills the header to its last byte.
         *f = build_file({});
         put_dword(f, 0);
         put_dword(f, 32);
         f->insert(f->end(), 22, 'A');
         // 22 bytes of text and this terminator use up the 24 bytes, so the type itself is sound
         // and the name would have to start outside the header.
         put_word(f, 0);
     }},
    {"one stray byte at the end", [](bytes *f, const auto &) { f->push_back(0); }},
    {"three stray bytes at the end", [](bytes *f, const auto &) { f->insert(f->end(), 3, 0); }},
    {"four zero bytes at the end", [](bytes *f, const auto &) { f->insert(f->end(), 4, 0); }},
};

TEST(resource_file, rejects_damaged_files)
{
    for (const damage_case &damage : DAMAGES) {
        SCOPED_TRACE(damage.what);
        std::vector<std::size_t> offsets;
        // Each row spoils its own new sample, so damage does not add up.
        bytes file = sample_file(&offsets);
        damage.damage(&file, offsets);
        const bytes exact(file); // exactly sized, so a read past the end is caught
        EXPECT_FALSE(resource_file_is_valid(exact.data(), exact.size()));
        resource_entry found{};
        EXPECT_EQ(find_resource_entry(exact.data(), exact.size(), RT_DIALOG, "ID_CONFIG_DLG", &found),
                  RESOURCE_BAD_FILE);
        // The whole file has to be sound, not just the entry asked for: with a stray byte at the
        // end, the entry at offsets[1] is intact and is still refused.
        EXPECT_FALSE(resource_entry_at(exact.data(), exact.size(), offsets[1], &found));
    }
}

TEST(resource_file, rejects_no_file_at_all)
{
    resource_entry found{};
    // There is no buffer behind the null pointer, so the size has to be checked before the first
    // read.
    EXPECT_FALSE(resource_file_is_valid(nullptr, 0));
    EXPECT_EQ(find_resource_entry(nullptr, 0, RT_DIALOG, "ID_CONFIG_DLG", &found), RESOURCE_BAD_FILE);
}

TEST(resource_file, takes_the_last_entry_without_its_padding)
{
    bytes file = build_file({{numbered(3), numbered(1), 0, "odd"}});
    file.pop_back(); // "odd" was padded with one byte
    // pop_back shrinks the size but not the storage, so a read of the removed byte would go
    // unnoticed in the original vector; the copy has no such room.
    const bytes exact(file);
    ASSERT_TRUE(resource_file_is_valid(exact.data(), exact.size()));
    resource_entry found{};
    ASSERT_EQ(find_resource_entry(exact.data(), exact.size(), RT_ICON, "#1", &found), RESOURCE_FOUND);
    EXPECT_EQ(data_of(found), "odd");
}

} // namespace
