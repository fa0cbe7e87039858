// Where the full-screen saver looks for its font: in the directory WINDIR
// names. A WINDIR that is set is kept, even empty; an unset one becomes the
// build tree's data directory for the build tree's executable, however it is
// reached through links.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

struct font_place {
    const char *name;
    const char *windir;  // nullptr: unset
    const char *run_as;  // "executable", or a link made for the run: "directory link", "executable link"
    bool finds_font;     // rain from the build tree's font, else the notice
};

void PrintTo(const font_place &place, std::ostream *out)
{
    *out << place.name;
}

class FontPlace : public ::testing::TestWithParam<font_place> {
protected:
    x_server server;
    program_run saver;
    std::string directory;  // the run's working directory, holding its links

    void SetUp() override
    {
        char path[] = "/tmp/sorvane-e2e-start-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        directory = path;
        ASSERT_TRUE(start_x_server(&server, "640x480x16"));
    }
    void TearDown() override
    {
        end_program(&saver);
        stop_x_server(&server);
        if (!directory.empty())
            fs::remove_all(directory);
    }

    // The path the saver is started by.
    std::string executable_for(const std::string &run_as)
    {
        const fs::path executable = sorvane_path();
        if (run_as == "directory link") {
            fs::create_directory_symlink(executable.parent_path(), directory + "/build");
            return directory + "/build/" + executable.filename().string();
        }
        if (run_as == "executable link") {
            fs::create_symlink(executable, directory + "/sorvane");
            return directory + "/sorvane";
        }
        return executable;
    }
};

TEST_P(FontPlace, TheSaverShowsRainOnlyWhereWindirLeadsToTheFont)
{
    const font_place &place = GetParam();
    const std::string windir = place.windir == nullptr ? "WINDIR" : std::string("WINDIR=") + place.windir;
    ASSERT_TRUE(start_program_in(&saver, &server, directory, executable_for(place.run_as), {"/s"}, {windir}));
    sleep_ms(1500);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);
    // It works in the directory WINDIR names, or where it started when that
    // cannot be entered.
    EXPECT_EQ(fs::path(program_directory(&saver)),
              fs::canonical(place.finds_font ? fs::path(default_windir()) : fs::path(directory)));
    // Without the font, standard error names the file looked for there.
    EXPECT_EQ(program_output(&saver), place.finds_font ? std::string()
                                                       : "sorvane: Font Not Found: cannot load the rain font \"" +
                                                             (fs::canonical(directory) / "mrs2.ttf").string() +
                                                             "\": No such file or directory\n");

    rgb_image image;
    ASSERT_TRUE(take_screenshot(server, &image));
    if (place.finds_font) {
        const rain_census census = count_rain(image, 0, 0, 640, 480);
        EXPECT_GT(census.lit, 5000) << "no rain: the screen is nearly black";
        EXPECT_EQ(census.off_ramp, 0) << "not the rain's colours (a notice?)";
    } else {
        const notice_census notice = count_notice(image, 0, 0, 640, 480);
        EXPECT_GT(notice.red, 100) << "no red notice";
        EXPECT_EQ(notice.other, 0) << "more than the notice on the screen (rain?)";
    }

    send_signal(&saver, SIGTERM);
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&saver, 3000, &code));
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FontPlace,
    ::testing::Values(font_place{"EmptyWindirIsKept", "", "executable", false},
                      font_place{"ThroughALinkToTheBuildDirectory", nullptr, "directory link", true},
                      font_place{"ThroughALinkToTheExecutable", nullptr, "executable link", true}),
    [](const ::testing::TestParamInfo<font_place> &case_info) { return std::string(case_info.param.name); });

}  // namespace
