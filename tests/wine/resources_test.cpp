// The resources of the Windows saver as the Windows loader finds them in the
// built sorvane.scr, compared with the compiled resource script that the
// Linux build embeds: the same dialog template, icon, strings and version
// record, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resource_file.h"
#include "wine_session.h"

namespace {

// "#N" for a number, else the name in upper case, as the loader lists them.
std::string key_text(const resource_key &key)
{
    if (key.is_number)
        return "#" + std::to_string(key.number);
    std::string text;
    for (std::size_t at = 0; at < key.text_length; at++)
        text += static_cast<char>(std::toupper(key.text[2 * at]));
    return text;
}

std::string hex(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t at = 0; at < size; at++) {
        text += digits[data[at] >> 4];
        text += digits[data[at] & 15];
    }
    return text;
}

// "TYPE NAME LANGUAGE" to the data's bytes in hexadecimal.
using resource_map = std::map<std::string, std::string>;

resource_map linux_resources(void)
{
    std::ifstream file(linux_resource_file_path(), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    resource_map resources;
    std::size_t offset = 0;
    resource_entry entry;
    std::size_t next = 0;
    while (read_resource_entry(bytes.data(), bytes.size(), offset, &entry, &next) == RESOURCE_STEP_ENTRY) {
        if (entry.data_size > 0 || !entry.type.is_number || entry.type.number != 0)
            resources[key_text(entry.type) + " " + key_text(entry.name) + " " + std::to_string(entry.language)] =
                hex(entry.data, entry.data_size);
        offset = next;
    }
    return resources;
}

resource_map windows_resources(const std::string &listing)
{
    resource_map resources;
    std::istringstream lines(listing);
    std::string word, type, name, language, size, data;
    while (lines >> word >> type >> name >> language >> size) {
        data.clear();
        if (size != "0")
            lines >> data;
        resources[type + " " + name + " " + language] = data;
    }
    return resources;
}

class WineResources : public ::testing::Test {
protected:
    wine_session session;
    void SetUp() override { ASSERT_TRUE(start_wine_session(&session)); }
    void TearDown() override { stop_wine_session(&session); }
};

TEST_F(WineResources, TheScrHoldsTheLinuxBuildsResourcesByteForByte)
{
    int code = -1000;
    const std::string listing =
        run_windows_program(session, window_probe_exe_path(), {"resources", saver_scr_path()}, &code);
    ASSERT_EQ(code, 0) << listing;
    const resource_map in_scr = windows_resources(listing);
    const resource_map in_res = linux_resources();
    ASSERT_FALSE(in_res.empty());

    // Dialog, icon and its group, string block 1, version record.
    for (const char *expected : {"#5 ID_CONFIG_DLG 0", "#14 ALLEGRO_ICON 0", "#3 #1 0", "#6 #1 0", "#16 #1 0"})
        EXPECT_EQ(in_res.count(expected), 1u) << expected << " is not in the resource file";
    for (const auto &[key, bytes] : in_res) {
        SCOPED_TRACE(key);
        const auto found = in_scr.find(key);
        ASSERT_NE(found, in_scr.end()) << "missing from the .scr";
        EXPECT_EQ(found->second, bytes);
    }
    // Nothing else but the manifest that the Windows linker adds.
    for (const auto &[key, bytes] : in_scr) {
        if (in_res.count(key) == 0) {
            EXPECT_EQ(key.rfind("#24 ", 0), 0u) << key << " is in the .scr only";
        }
    }
}

TEST_F(WineResources, StringOneIsTheSaversTitleAsTheScreenSaverHostReadsIt)
{
    int code = -1000;
    const std::string title = run_windows_program(session, window_probe_exe_path(),
                                                  {"string", saver_scr_path(), "1"}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(title, "Sorvane - v0.1 Screensaver\r\n");
}

}  // namespace
