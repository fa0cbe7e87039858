// The dialogs find their font through fontconfig, but never write its cache:
// a saver leaves no files behind, and run as root the cache it would write
// is the system's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "dialog_fixture.h"

namespace {

int entries_in(const std::string &directory)
{
    DIR *listing = opendir(directory.c_str());
    if (listing == nullptr)
        return 0;
    int count = 0;
    while (const dirent *entry = readdir(listing))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            count++;
    closedir(listing);
    return count;
}

// A fontconfig set-up of the test's own: one font directory that has no
// cache yet, and a cache directory fontconfig may write in.
class FontCache : public DialogTest {
protected:
    std::string place;

    void SetUp() override
    {
        DialogTest::SetUp();
        char path[] = "/tmp/sorvane-e2e-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        place = path;
        ASSERT_EQ(mkdir((place + "/fonts").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((place + "/cache").c_str(), 0755), 0);
        std::ifstream face(SORVANE_TEST_FONT, std::ios::binary);
        std::ofstream copy(place + "/fonts/face.ttf", std::ios::binary);
        copy << face.rdbuf();
        std::ofstream config(place + "/fonts.conf");
        config << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << place << "/fonts</dir>\n  <cachedir>" << place
               << "/cache</cachedir>\n</fontconfig>\n";
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        std::system(("rm -rf '" + place + "'").c_str());
    }
};

TEST_F(FontCache, TheSettingsDialogShowsItsTextWithoutWritingAFontCache)
{
    ASSERT_TRUE(start_program(&run, &server, sorvane_path(), {"/c"},
                              {"FONTCONFIG_FILE=" + place + "/fonts.conf", "HOME=" + place, "XDG_CACHE_HOME"}));
    ASSERT_NE(wait_for_window_of(server, run.pid, 5000), 0u) << program_output(&run);
    sleep_ms(200);
    ASSERT_EQ(run_on_display(server, "xdotool key Escape"), 0);
    EXPECT_EQ(exit_code_within(3000), 0);
    EXPECT_EQ(entries_in(place + "/cache"), 0) << "a font cache was written";
    EXPECT_EQ(entries_in(place + "/fonts"), 1);
    EXPECT_EQ(entries_in(place), 3) << "something was left in the home directory";
}

}  // namespace
