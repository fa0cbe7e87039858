// Sorvane as people get it: run from the build tree, installed with
// cmake --install into a prefix of the test's own, and as the Debian package
// unpacked with dpkg-deb. Each copy finds its font with WINDIR unset,
// wherever it is started from.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

// A directory of the test's own, removed at its end.
class TemporaryDirectories : public ::testing::Test {
protected:
    std::vector<std::string> made;

    std::string make_directory(void)
    {
        char path[] = "/tmp/sorvane-e2e-install-XXXXXX";
        if (mkdtemp(path) == nullptr)
            return std::string();
        made.push_back(path);
        return path;
    }

    void TearDown() override
    {
        for (const std::string &path : made)
            run_command("rm -rf " + shell_quoted(path));
    }
};

// What the copyright file of each package must hold: our licence, and a line
// of each licence of what the program is built with or ships.
const char *const NOTICES[] = {
    "Copyright: 2026 The Sorvane developers",
    "Permission is hereby granted, free of charge, to any person obtaining a copy",  // MIT
    "copyright \xC2\xA9 2022 The FreeType Project (www.freetype.org). All rights",  // FreeType's credit
    "Allegro is gift-ware.",
    "Bitstream Vera is a trademark of Bitstream, Inc.",
    "of the fonts accompanying this license (\"Fonts\")",  // the Bitstream Vera licence
};

::testing::AssertionResult holds_every_notice(const std::string &copyright_file)
{
    const std::string text = file_bytes(copyright_file);
    if (text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0) != 0)
        return ::testing::AssertionFailure() << copyright_file << " is not in the machine-readable form";
    for (const char *notice : NOTICES)
        if (text.find(notice) == std::string::npos)
            return ::testing::AssertionFailure() << copyright_file << " lacks: " << notice;
    return ::testing::AssertionSuccess();
}

// Installs the build into a fresh prefix; the prefix, or empty on failure.
std::string install_into(const std::string &prefix)
{
    const std::string command = shell_quoted(CMAKE_COMMAND) + " --install " + shell_quoted(SORVANE_BUILD_DIR) +
                                " --prefix " + shell_quoted(prefix) + " >/dev/null 2>&1";
    return run_command(command) == 0 ? prefix : std::string();
}

// Whether a gzip file says nothing of where and when it was made (gzip -n):
// no file name in its header, and a modification time of zero, so that the
// same sources always give the same bytes.
::testing::AssertionResult compressed_without_name_or_time(const fs::path &file)
{
    const std::string bytes = file_bytes(file);
    if (bytes.size() < 10 || bytes.compare(0, 2, "\x1f\x8b") != 0)
        return ::testing::AssertionFailure() << file << " is no gzip file";
    const int FNAME = 0x08;
    if (bytes[3] & FNAME)
        return ::testing::AssertionFailure() << file << " names the file it was compressed from";
    if (bytes.compare(4, 4, std::string(4, '\0')) != 0)
        return ::testing::AssertionFailure() << file << " holds the time it was compressed";
    return ::testing::AssertionSuccess();
}

// The compressed files under a tree.
std::vector<fs::path> gzip_files_under(const std::string &root)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".gz")
            found.push_back(entry.path());
    return found;
}

// Unpacks the Debian package the test fixture made; the tree, or empty.
std::string extract_package_into(const std::string &directory)
{
    const std::string command = "dpkg-deb --extract " + shell_quoted(SORVANE_PACKAGE) + " " + shell_quoted(directory);
    return run_command(command) == 0 ? directory : std::string();
}

// The same, with the font of the package it depends on beside it in the
// tree, as installing the package brings it: the package's font is a
// relative link to it.
std::string extract_package_with_its_font(const std::string &directory)
{
    if (extract_package_into(directory).empty())
        return std::string();
    const fs::path dependency_font = directory + SORVANE_RAIN_FONT;
    std::error_code error;
    fs::create_directories(dependency_font.parent_path(), error);
    fs::create_symlink(SORVANE_RAIN_FONT, dependency_font, error);
    return error ? std::string() : directory;
}

// One way of getting the program: where its executable ends up, and the data
// directory it should take for WINDIR.
struct copy {
    const char *name;
    const char *executable;      // under the copy's root; empty for the build tree's own
    const char *data_directory;  // under the copy's root
};

void PrintTo(const copy &which, std::ostream *out)
{
    *out << which.name;
}

class EveryCopy : public TemporaryDirectories, public ::testing::WithParamInterface<copy> {
protected:
    x_server server;
    program_run saver;

    void SetUp() override { ASSERT_TRUE(start_x_server(&server, "640x480x16")); }
    void TearDown() override
    {
        end_program(&saver);
        stop_x_server(&server);
        TemporaryDirectories::TearDown();
    }

    // The copy's root directory: made for the test, except the build tree.
    std::string make_copy(const std::string &name)
    {
        if (name == "InstalledTree")
            return install_into(make_directory());
        if (name == "DebianPackage")
            return extract_package_with_its_font(make_directory());
        return std::string();
    }
};

TEST_P(EveryCopy, ShowsTheRainWithWindirUnsetFromAnotherDirectory)
{
    const copy &which = GetParam();
    std::string executable = sorvane_path();
    fs::path data_directory = default_windir();
    if (*which.executable != 0) {
        const std::string root = make_copy(which.name);
        ASSERT_FALSE(root.empty()) << "cannot make the copy";
        executable = root + "/" + which.executable;
        data_directory = root + "/" + which.data_directory;
    }
    const std::string elsewhere = make_directory();
    ASSERT_FALSE(elsewhere.empty());

    ASSERT_TRUE(start_program_in(&saver, &server, elsewhere, executable, {"/s"}, {"WINDIR"}));
    sleep_ms(1500);
    ASSERT_TRUE(still_running(&saver)) << program_output(&saver);
    // The saver works in the directory that WINDIR names.
    EXPECT_EQ(fs::path(program_directory(&saver)), fs::canonical(data_directory));

    rgb_image image;
    ASSERT_TRUE(take_screenshot(server, &image));
    const rain_census census = count_rain(image, 0, 0, 640, 480);
    EXPECT_GT(census.lit, 5000) << "no rain: the screen is nearly black";
    EXPECT_EQ(census.off_ramp, 0) << "not the rain's colours (a notice?)";
    EXPECT_GT(census.brightest, 50);

    send_signal(&saver, SIGTERM);
    int code = -1;
    ASSERT_TRUE(wait_for_exit(&saver, 3000, &code));
    EXPECT_EQ(code, 0);
}

// As xscreensaver starts the installed program: `sorvane -root`, with no
// WINDIR and no XSCREENSAVER_WINDOW, drawing on the root window.
TEST_P(EveryCopy, ShowsTheRainOnTheRootWindowWithWindirUnset)
{
    const copy &which = GetParam();
    std::string executable = sorvane_path();
    if (*which.executable != 0) {
        const std::string root = make_copy(which.name);
        ASSERT_FALSE(root.empty()) << "cannot make the copy";
        executable = root + "/" + which.executable;
    }
    const std::string elsewhere = make_directory();
    ASSERT_FALSE(elsewhere.empty());

    ASSERT_TRUE(start_program_in(&saver, &server, elsewhere, executable, {"-root"}, {"WINDIR", "XSCREENSAVER_WINDOW"}));
    rgb_image image;
    rain_census census;
    const bool rain = wait_until(
        [&] {
            if (!still_running(&saver) || !take_screenshot(server, &image))
                return false;
            census = count_rain(image, 0, 0, 640, 480);
            return census.lit > 5000 && census.off_ramp == 0;
        },
        10000);
    ASSERT_TRUE(rain) << census.lit << " lit pixels, " << census.off_ramp << " not of the rain; "
                      << program_output(&saver);

    send_signal(&saver, SIGTERM);
    int code = -1;
    EXPECT_TRUE(wait_for_exit(&saver, 3000, &code));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, EveryCopy,
    ::testing::Values(copy{"BuildTree", "", ""},
                      copy{"InstalledTree", "bin/sorvane", "share/sorvane"},
                      copy{"DebianPackage", "usr/bin/sorvane", "usr/share/sorvane"}),
    [](const ::testing::TestParamInfo<copy> &case_info) { return std::string(case_info.param.name); });

using InstalledTree = TemporaryDirectories;

TEST_F(InstalledTree, HoldsTheProgramItsFontAndAManualPageThatRendersCleanly)
{
    const std::string prefix = install_into(make_directory());
    ASSERT_FALSE(prefix.empty());

    EXPECT_EQ(access((prefix + "/bin/sorvane").c_str(), X_OK), 0);
    const fs::path font = prefix + "/share/sorvane/mrs2.ttf";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(font))) << "the font is not a file of its own";
    EXPECT_EQ(file_bytes(font), file_bytes(SORVANE_RAIN_FONT));
    // xscreensaver's description of the hack, which starts it in its window.
    const std::string description = file_bytes(prefix + "/share/xscreensaver/config/sorvane.xml");
    EXPECT_NE(description.find("<screensaver name=\"sorvane\""), std::string::npos) << description;
    EXPECT_NE(description.find("<command arg=\"-root\"/>"), std::string::npos) << description;

    // Installing writes nothing in the home directory of whoever installs.
    const std::string home = make_directory();
    EXPECT_EQ(run_command("HOME=" + shell_quoted(home) + " " + shell_quoted(CMAKE_COMMAND) + " --install " +
                          shell_quoted(SORVANE_BUILD_DIR) + " --prefix " + shell_quoted(make_directory()) +
                          " >/dev/null 2>&1"),
              0);
    EXPECT_TRUE(fs::is_empty(home));

    // man says nothing on standard error when the page has no mistakes.
    const fs::path page = prefix + "/share/man/man6/sorvane.6.gz";
    ASSERT_TRUE(fs::exists(page));
    std::string warnings;
    EXPECT_EQ(run_command("MANWIDTH=80 man --warnings -E UTF-8 -l " + shell_quoted(page) + " 2>&1 >/dev/null", &warnings),
              0);
    EXPECT_EQ(warnings, "");
}

TEST_F(InstalledTree, HoldsItsDocumentsAndCompressesWithoutATimestamp)
{
    const std::string prefix = install_into(make_directory());
    ASSERT_FALSE(prefix.empty());

    EXPECT_TRUE(holds_every_notice(prefix + "/share/doc/sorvane/copyright"));
    EXPECT_TRUE(fs::exists(prefix + "/share/doc/sorvane/changelog.gz"));
    const std::vector<fs::path> compressed = gzip_files_under(prefix);
    EXPECT_EQ(compressed.size(), 2u);  // the manual page and the change log
    for (const fs::path &file : compressed)
        EXPECT_TRUE(compressed_without_name_or_time(file));
}

// The description xscreensaver reads is well-formed XML: xscreensaver
// leaves out a hack whose description it cannot parse.
TEST_F(InstalledTree, DescribesTheHackInWellFormedXml)
{
    const std::string prefix = install_into(make_directory());
    ASSERT_FALSE(prefix.empty());
    std::string complaints;
    EXPECT_EQ(run_command("xmllint --noout " + shell_quoted(prefix + "/share/xscreensaver/config/sorvane.xml") +
                              " 2>&1",
                          &complaints),
              0)
        << complaints;
}

// The copyright file's paragraphs (blank-line separated), each as its lines.
std::vector<std::vector<std::string>> copyright_paragraphs(const std::string &path)
{
    std::vector<std::vector<std::string>> paragraphs(1);
    std::istringstream text(file_bytes(path));
    for (std::string line; std::getline(text, line);) {
        if (line.empty()) {
            if (!paragraphs.back().empty())
                paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(line);
        }
    }
    if (paragraphs.back().empty())
        paragraphs.pop_back();
    return paragraphs;
}

// Every licence a Files paragraph names only by its short name has a
// stand-alone License paragraph of that name with the licence's text; the
// program's own, for `Files: *`, is Expat.
::testing::AssertionResult every_licence_has_its_text(const std::string &path)
{
    const std::vector<std::vector<std::string>> paragraphs = copyright_paragraphs(path);
    std::set<std::string> named;
    std::set<std::string> with_text;
    std::string program_licence;
    for (const std::vector<std::string> &paragraph : paragraphs) {
        const bool files = paragraph[0].rfind("Files:", 0) == 0;
        for (std::size_t index = 0; index < paragraph.size(); index++) {
            const std::string &line = paragraph[index];
            if (line.rfind("License:", 0) != 0)
                continue;
            const std::string name = line.substr(line.find_first_not_of(' ', 8));
            const bool text_follows = index + 1 < paragraph.size() && paragraph[index + 1][0] == ' ';
            if (files && !text_follows)
                named.insert(name);
            if (files && paragraph[0] == "Files: *")
                program_licence = name;
            if (!files && index == 0 && text_follows && paragraph.size() > 3)
                with_text.insert(name);
        }
    }
    if (program_licence != "Expat")
        return ::testing::AssertionFailure() << path << ": Files: * is under \"" << program_licence << "\"";
    for (const std::string &name : named)
        if (with_text.count(name) == 0)
            return ::testing::AssertionFailure() << path << ": no License paragraph with the text of " << name;
    return ::testing::AssertionSuccess();
}

TEST_F(InstalledTree, CopyrightFileGivesTheTextOfEveryLicenceItNames)
{
    const std::string prefix = install_into(make_directory());
    ASSERT_FALSE(prefix.empty());
    EXPECT_TRUE(every_licence_has_its_text(prefix + "/share/doc/sorvane/copyright"));
}

using DebianPackage = TemporaryDirectories;

TEST_F(DebianPackage, HoldsTheProgramItsManualPageAndALinkToTheSystemFont)
{
    const std::string root = extract_package_into(make_directory());
    ASSERT_FALSE(root.empty());

    std::set<std::string> files;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(entry.path().lexically_relative(root).string());
    const std::set<std::string> expected = {
        "usr/bin/sorvane",
        "usr/share/doc/sorvane/changelog.gz",
        "usr/share/doc/sorvane/copyright",
        "usr/share/man/man6/sorvane.6.gz",
        "usr/share/sorvane/mrs2.ttf",
        "usr/share/xscreensaver/config/sorvane.xml",
    };
    EXPECT_EQ(files, expected);

    EXPECT_EQ(access((root + "/usr/bin/sorvane").c_str(), X_OK), 0);
    // A link, relative within /usr, to the system's font once installed.
    const fs::path font = root + "/usr/share/sorvane/mrs2.ttf";
    ASSERT_TRUE(fs::is_symlink(font));
    const fs::path link = fs::read_symlink(font);
    EXPECT_TRUE(link.is_relative()) << link;
    EXPECT_EQ((fs::path("/usr/share/sorvane") / link).lexically_normal(), fs::path(SORVANE_RAIN_FONT)) << link;

    for (const fs::path &file : gzip_files_under(root))
        EXPECT_TRUE(compressed_without_name_or_time(file));
    EXPECT_TRUE(holds_every_notice(root + "/usr/share/doc/sorvane/copyright"));
}

TEST_F(DebianPackage, CopyrightFileGivesTheTextOfEveryLicenceItNames)
{
    const std::string root = extract_package_into(make_directory());
    ASSERT_FALSE(root.empty());
    EXPECT_TRUE(every_licence_has_its_text(root + "/usr/share/doc/sorvane/copyright"));
}

std::string control_field(const std::string &field)
{
    std::string value;
    run_command("dpkg-deb --field " + shell_quoted(SORVANE_PACKAGE) + " " + field, &value);
    return value;
}

TEST_F(DebianPackage, ControlFieldsNameItsVersionArchitectureAndDependencies)
{
    std::string architecture;
    ASSERT_EQ(run_command("dpkg --print-architecture", &architecture), 0);
    EXPECT_EQ(fs::path(SORVANE_PACKAGE).filename(),
              "sorvane_" + std::string(SORVANE_VERSION) + "_" + architecture + ".deb");

    EXPECT_EQ(control_field("Package"), "sorvane");
    EXPECT_EQ(control_field("Version"), SORVANE_VERSION);
    EXPECT_EQ(control_field("Architecture"), architecture);
    EXPECT_NE(control_field("Maintainer"), "");
    EXPECT_NE(control_field("Description"), "");

    // The font's package, and what dpkg-shlibdeps found the program links:
    // at least the C library, with a minimum version, and the Wayland
    // client library and the keymap library the Wayland run needs.
    const std::string depends = ", " + control_field("Depends") + ",";
    EXPECT_NE(depends.find(", fonts-dejavu-core,"), std::string::npos) << depends;
    EXPECT_NE(depends.find(", libc6 (>= "), std::string::npos) << depends;
    EXPECT_NE(depends.find(", libwayland-client0 (>= "), std::string::npos) << depends;
    EXPECT_NE(depends.find(", libxkbcommon0 (>= "), std::string::npos) << depends;
}

TEST_F(DebianPackage, LintianFindsNoErrorsOrWarnings)
{
    std::string report;
    EXPECT_EQ(run_command("lintian --fail-on error,warning " + shell_quoted(SORVANE_PACKAGE) + " 2>&1", &report), 0)
        << report;
}

}  // namespace
