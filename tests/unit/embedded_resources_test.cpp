// The resources linked into the program, through FindResourceA,
// LoadResource, LockResource and SizeofResource: what is there, how it is
// found, how misses and bad handles are reported, and the string table.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "resource_file.h"
#include "resource_blob.h"
#include "resource_bytes.h"

namespace
{

// Writes a type or name the way FindResourceA accepts it as a string: a number as "#5", a name as
// its text.
std::string key_text(const resource_key &key)
{
    if (key.is_number)
        return "#" + std::to_string(key.number);
    std::size_t offset = 0;
    // text_length counts UTF-16 units without the closing zero, so the limit in bytes is twice
    // that and two more: 28 for the 13 letters of ID_CONFIG_DLG.
    return utf16_at(key.text, 2 * key.text_length + 2, &offset);
}

TEST(embedded_resources, hold_exactly_the_declared_resources_in_the_neutral_language)
{
    // The loop below ends at the first step that gives no entry, for whatever reason. Checking the
    // file first keeps a malformed entry from passing as its end.
    ASSERT_TRUE(resource_file_is_valid(sorvane_resource_data, sorvane_resource_size));
    std::vector<std::string> found;
    resource_entry entry{};
    std::size_t offset = 0;
    read_resource_entry(sorvane_resource_data, sorvane_resource_size, 0, &entry, &offset); // the empty lead
    while (read_resource_entry(sorvane_resource_data, sorvane_resource_size, offset, &entry, &offset) ==
           RESOURCE_STEP_ENTRY) {
        found.push_back(key_text(entry.type) + " " + key_text(entry.name));
        EXPECT_EQ(entry.language, 0) << found.back();
    }
    // Makes the comparison independent of the order in the file. The order is that of text, not of
    // numbers, so #14 and #16 come before #3, and the expected list must be written that way.
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {"#14 ALLEGRO_ICON", "#16 #1", "#3 #1", "#5 ID_CONFIG_DLG",
                                               "#6 #1"};
    EXPECT_EQ(found, expected);
}

// The type stands first here, while FindResourceA takes the name before the type.
struct lookup_case {
    LPCSTR type;
    LPCSTR name;
};

// The same resources asked for in several ways: names in any letter case, and numbers either as
// such or as a string after #.
const lookup_case FOUND_LOOKUPS[] = {
    {RT_DIALOG, "ID_CONFIG_DLG"},
    {RT_DIALOG, "id_config_dlg"},
    {"#5", "Id_Config_Dlg"},
    {RT_GROUP_ICON, "ALLEGRO_ICON"},
    {RT_GROUP_ICON, "allegro_icon"},
    {RT_ICON, MAKEINTRESOURCEA(1)},
    {RT_ICON, "#1"},
    {RT_STRING, MAKEINTRESOURCEA(1)},
    {RT_VERSION, MAKEINTRESOURCEA(1)},
    {"#16", "#1"},
};

TEST(embedded_resources, are_found_in_every_form_and_their_data_is_dword_aligned)
{
    for (const lookup_case &lookup : FOUND_LOOKUPS) {
        // A numeric name is a small number in a pointer's place and must not be read as a string,
        // so it is printed as a number.
        SCOPED_TRACE(IS_INTRESOURCE(lookup.name) ? std::to_string(LOWORD(lookup.name)) : lookup.name);
        HRSRC by_null = FindResourceA(NULL, lookup.name, lookup.type);
        HRSRC by_handle = FindResourceA(GetModuleHandleA(NULL), lookup.name, lookup.type);
        ASSERT_NE(by_null, nullptr);
        // A null module means the program itself, so both lookups must give the very same handle.
        EXPECT_EQ(by_null, by_handle);
        HGLOBAL loaded = LoadResource(NULL, by_null);
        ASSERT_NE(loaded, nullptr);
        // The loaded handle is itself the address of the data, which is what lets the last check
        // of the loop test alignment on it.
        EXPECT_EQ(LockResource(loaded), loaded);
        EXPECT_EQ(LoadResource(GetModuleHandleA(NULL), by_null), loaded);
        EXPECT_GT(SizeofResource(NULL, by_null), 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(loaded) % 4, 0u);
    }
}

struct missing_case {
    const char *what;
    bool other_module;
    LPCSTR type;
    LPCSTR name;
    DWORD error;
};

// The error tells which half of the lookup failed. Dialogs exist, so an unknown dialog is a
// missing name; there are no bitmaps at all, so that row is a missing type even though other types
// have a number 1.
const missing_case MISSING_LOOKUPS[] = {
    {"unknown dialog", false, RT_DIALOG, "NO_SUCH_DLG", ERROR_RESOURCE_NAME_NOT_FOUND},
    {"second icon image", false, RT_ICON, MAKEINTRESOURCEA(2), ERROR_RESOURCE_NAME_NOT_FOUND},
    {"string block 2", false, RT_STRING, MAKEINTRESOURCEA(2), ERROR_RESOURCE_NAME_NOT_FOUND},
    {"dialog by number", false, RT_DIALOG, MAKEINTRESOURCEA(1), ERROR_RESOURCE_NAME_NOT_FOUND},
    {"bitmaps", false, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
    {"named type", false, "ID_CONFIG_DLG", "ID_CONFIG_DLG", ERROR_RESOURCE_TYPE_NOT_FOUND},
    {"malformed number", false, RT_DIALOG, "#abc", ERROR_INVALID_PARAMETER},
    {"null name", false, RT_DIALOG, nullptr, ERROR_INVALID_PARAMETER},
    {"another module", true, RT_DIALOG, "ID_CONFIG_DLG", ERROR_INVALID_HANDLE},
};

TEST(embedded_resources, misses_give_null_and_the_win32_error)
{
    // Its address serves as a module handle that is certainly not the program's.
    char not_a_module = 0;
    for (const missing_case &lookup : MISSING_LOOKUPS) {
        SCOPED_TRACE(lookup.what);
        HMODULE module = lookup.other_module ? reinterpret_cast<HMODULE>(&not_a_module) : NULL;
        // Cleared for each row, or an error left by the row before could pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FindResourceA(module, lookup.name, lookup.type), nullptr);
        EXPECT_EQ(GetLastError(), lookup.error);
    }
}

TEST(embedded_resources, load_and_size_refuse_handles_find_did_not_give)
{
    HRSRC dialog = FindResourceA(NULL, "ID_CONFIG_DLG", RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    char outside = 0;
    const unsigned char *blob = sorvane_resource_data;
    struct bad_handle {
        const char *what;
        HMODULE module;
        HRSRC resource;
    };
    // Lying within the resource data is not enough for a handle: it must be the start of an entry
    // that a lookup can return, and come with the right module. The last row pairs a good handle
    // with a wrong module.
    const bad_handle BAD_HANDLES[] = {
        {"null", NULL, NULL},
        {"outside the resources", NULL, reinterpret_cast<HRSRC>(&outside)},
        {"inside an entry", NULL, reinterpret_cast<HRSRC>(reinterpret_cast<char *>(dialog) + 4)},
        {"the file's empty lead", NULL, reinterpret_cast<HRSRC>(const_cast<unsigned char *>(blob))},
        {"just past the end", NULL,
         reinterpret_cast<HRSRC>(const_cast<unsigned char *>(blob) + sorvane_resource_size)},
        {"right handle, other module", reinterpret_cast<HMODULE>(&outside), dialog},
    };
    for (const bad_handle &bad : BAD_HANDLES) {
        SCOPED_TRACE(bad.what);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadResource(bad.module, bad.resource), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // LoadResource has just set the same error, so without this reset SizeofResource would
        // pass even if it set none.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SizeofResource(bad.module, bad.resource), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// String block 1 holds strings 0 to 15, each a length and that many UTF-16
// units; only string 1 is set.
TEST(string_table, string_1_is_the_saver_title_and_the_rest_are_empty)
{
    const resource_bytes block = embedded_resource(MAKEINTRESOURCEA(1), RT_STRING);
    ASSERT_NE(block.data, nullptr);
    std::size_t offset = 0;
    for (int index = 0; index < 16; index++) {
        ASSERT_LE(offset + 2, block.size) << index;
        // The length counts UTF-16 units, not bytes, and no zero follows the text. An empty string
        // is just a length of 0.
        const std::size_t length = word_at(block.data, offset);
        offset += 2;
        ASSERT_LE(offset + 2 * length, block.size) << index;
        std::string text;
        // Each unit is cut to one char, which is enough for the plain ASCII title expected here.
        for (std::size_t unit = 0; unit < length; unit++)
            text += static_cast<char>(word_at(block.data, offset + 2 * unit));
        offset += 2 * length;
        EXPECT_EQ(text, index == 1 ? "Sorvane - v0.1 Screensaver" : "") << index;
    }
    // Sixteen length words and the 26 units of the title make 84 bytes, and the block must hold
    // nothing more.
    EXPECT_EQ(offset, block.size);
}

} // namespace
