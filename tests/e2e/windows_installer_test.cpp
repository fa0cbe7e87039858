// The Windows installer under Wine, in a fresh prefix of the test's own: a
// silent install puts the saver and its font in place, with an entry in
// Programs and Features, and the installed saver shows the rain; a silent
// uninstall takes away what the installs put there, and nothing else. An
// installer that is not built (tools/build-windows.sh), or that no Wine here
// can run, is skipped with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

const char *const ENTRY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sorvane";
const char *const INSTALLED_SAVER = "C:\\windows\\system32\\sorvane.scr";
const char *const UNINSTALLER = "C:\\Program Files\\Sorvane\\uninstall.exe";

// The data of one value of that type ("REG_SZ", "REG_DWORD") in an entry's
// listing; empty when missing.
std::string registry_value(const std::string &listing, const std::string &name, const std::string &type = "REG_SZ")
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string value_name, value_type, data;
        fields >> value_name >> value_type;
        if (value_name != name || value_type != type)
            continue;
        std::getline(fields >> std::ws, data);
        while (!data.empty() && (data.back() == '\r' || data.back() == ' '))
            data.pop_back();
        return data;
    }
    return std::string();
}

// A command line as Windows keeps it in the registry, split into the program
// (quoted when it holds a blank) and its arguments.
std::vector<std::string> command_words(const std::string &command)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    if (command.rfind('"', 0) == 0) {
        const std::size_t end = command.find('"', 1);
        if (end == std::string::npos)
            return words;
        words.push_back(command.substr(1, end - 1));
        at = end + 1;
    }
    std::istringstream rest(command.substr(at));
    for (std::string word; rest >> word;)
        words.push_back(word);
    return words;
}

struct windows_build {
    const char *name;
    const char *directory;  // holds sorvane.scr, the installer and windir/mrs2.ttf
};

void PrintTo(const windows_build &build, std::ostream *out)
{
    *out << build.name;
}

class WindowsInstaller : public ::testing::TestWithParam<windows_build> {
protected:
    std::string build;      // the build's directory
    std::string loader;
    std::string directory;  // the test's own: the prefix and the saver's output
    std::string prefix;
    x_server server;
    program_run saver;

    void SetUp() override
    {
        build = GetParam().directory;
        const std::string installer = build + "/" + SORVANE_INSTALLER_NAME;
        if (access(installer.c_str(), R_OK) != 0)
            GTEST_SKIP() << installer << " is not built (tools/build-windows.sh)";
        loader = wine_loader_for(installer);
        if (loader.empty() || !wine_loader_runs(loader))
            GTEST_SKIP() << "no Wine here runs " << installer;

        char path[] = "/tmp/sorvane-e2e-installer-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        directory = path;
        prefix = directory + "/prefix";
    }

    void TearDown() override
    {
        end_program(&saver);
        if (server.pid > 0)
            stop_x_server(&server);
        if (!directory.empty()) {
            std::system((wine_environment() + " /usr/bin/wineserver -k >/dev/null 2>&1").c_str());
            std::system(("rm -rf " + shell_quoted(directory)).c_str());
        }
    }

    std::vector<std::string> wine_variables(void) const
    {
        return {"WINEPREFIX=" + prefix, "WINELOADER=" + loader, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};
    }

    std::string wine_environment(void) const
    {
        std::string text = "env -u DISPLAY -u WAYLAND_DISPLAY";
        for (const std::string &variable : wine_variables())
            text += " " + shell_quoted(variable);
        return text;
    }

    // Runs a program of the prefix with no display, for at most a minute;
    // its exit code, and what it printed in `output`.
    int wine(const std::vector<std::string> &args, std::string *output = nullptr)
    {
        std::string command = wine_environment() + " timeout 60 " + shell_quoted(loader);
        for (const std::string &arg : args)
            command += " " + shell_quoted(arg);
        return run_command(command + " 2>/dev/null </dev/null", output);
    }

    // The same, then waits until every process of the prefix has ended: an
    // uninstaller goes on in a copy of itself after the first one exits. One
    // still running after a minute (waiting for an answer nobody can give,
    // with no display) is ended, and the run counts as failed.
    int wine_to_the_end(const std::vector<std::string> &args)
    {
        const int code = wine(args);
        if (std::system((wine_environment() + " timeout 60 /usr/bin/wineserver -w").c_str()) != 0) {
            std::system((wine_environment() + " /usr/bin/wineserver -k").c_str());
            return -1;
        }
        return code;
    }

    fs::path windows_file(const std::string &name) const { return prefix + "/drive_c/windows/" + name; }

    // The Programs and Features entry as `reg query` lists it: a line for
    // each value, its name, type and data. Empty when there is no entry.
    // Waits for the prefix's processes to end, as a session started without
    // a display would otherwise serve the saver started next.
    std::string entry_listing(void)
    {
        std::string listing;
        const int code = wine({"reg", "query", ENTRY}, &listing);
        std::system((wine_environment() + " /usr/bin/wineserver -w").c_str());
        return code == 0 ? listing : std::string();
    }

    // Starts the installed saver full screen on a 640x480x16 screen and waits
    // for the rain; the last screenshot taken.
    rgb_image rain_of_installed_saver(void)
    {
        rgb_image image;
        if (!start_x_server(&server, "640x480x16") ||
            !start_program(&saver, &server, loader, {INSTALLED_SAVER, "/s"}, wine_variables()))
            return image;
        wait_until(
            [&] {
                return take_screenshot(server, &image) && count_rain(image, 0, 0, 640, 480).lit > 5000;
            },
            30000);
        return image;
    }
};

TEST_P(WindowsInstaller, SilentInstallRunsTheRainAndSilentUninstallRemovesIt)
{
    const std::string bundled_font = file_bytes(build + "/windir/mrs2.ttf");
    ASSERT_FALSE(bundled_font.empty());

    ASSERT_EQ(wine_to_the_end({build + "/" + SORVANE_INSTALLER_NAME, "/S"}), 0);
    EXPECT_EQ(file_bytes(windows_file("system32/sorvane.scr")), file_bytes(build + "/sorvane.scr"));
    EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), bundled_font);
    // Named as the saver's version record names it.
    const std::string listing = entry_listing();
    EXPECT_EQ(registry_value(listing, "DisplayName"), "Sorvane Screensaver") << listing;
    EXPECT_EQ(registry_value(listing, "DisplayVersion"), SORVANE_VERSION);
    EXPECT_EQ(registry_value(listing, "Publisher"), "Sorvane Developers");
    // Programs and Features runs the uninstall command; tools that must not
    // be asked anything run the quiet one. The entry shows the saver's icon
    // and offers neither a change nor a repair.
    EXPECT_EQ(registry_value(listing, "UninstallString"), std::string("\"") + UNINSTALLER + "\"");
    EXPECT_EQ(registry_value(listing, "QuietUninstallString"), std::string("\"") + UNINSTALLER + "\" /S");
    EXPECT_EQ(registry_value(listing, "InstallLocation"), "C:\\Program Files\\Sorvane");
    EXPECT_EQ(registry_value(listing, "DisplayIcon"), INSTALLED_SAVER);
    EXPECT_EQ(registry_value(listing, "NoModify", "REG_DWORD"), "0x1");
    EXPECT_EQ(registry_value(listing, "NoRepair", "REG_DWORD"), "0x1");

    const rgb_image image = rain_of_installed_saver();
    const rain_census census = count_rain(image, 0, 0, 640, 480);
    EXPECT_GT(census.lit, 5000) << "no rain: " << program_output(&saver);
    EXPECT_EQ(census.off_ramp, 0);
    EXPECT_GT(census.brightest, 50);
    ASSERT_EQ(run_on_display(server, "xdotool key space"), 0);
    int code = -1;
    EXPECT_TRUE(wait_for_exit(&saver, 10000, &code));
    EXPECT_EQ(code, 0);
    end_program(&saver);

    ASSERT_EQ(wine_to_the_end({UNINSTALLER, "/S"}), 0);
    EXPECT_FALSE(fs::exists(windows_file("system32/sorvane.scr")));
    EXPECT_FALSE(fs::exists(windows_file("mrs2.ttf")));
    EXPECT_FALSE(fs::exists(prefix + "/drive_c/Program Files/Sorvane"));
    EXPECT_EQ(entry_listing(), "");
}

// An install over an earlier one, as an update is: the font the first one
// put there is still the install's own, and goes with the uninstall, which
// the entry's quiet command runs without asking anything.
TEST_P(WindowsInstaller, AReinstallKeepsTheFontItsOwnAndTheQuietUninstallRemovesIt)
{
    const std::string bundled_font = file_bytes(build + "/windir/mrs2.ttf");
    ASSERT_FALSE(bundled_font.empty());
    ASSERT_EQ(wine_to_the_end({build + "/" + SORVANE_INSTALLER_NAME, "/S"}), 0);
    ASSERT_EQ(wine_to_the_end({build + "/" + SORVANE_INSTALLER_NAME, "/S"}), 0);
    EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), bundled_font);

    const std::vector<std::string> quiet_uninstall =
        command_words(registry_value(entry_listing(), "QuietUninstallString"));
    ASSERT_FALSE(quiet_uninstall.empty()) << "no quiet uninstall command";
    ASSERT_EQ(wine_to_the_end(quiet_uninstall), 0);
    EXPECT_FALSE(fs::exists(windows_file("system32/sorvane.scr")));
    EXPECT_FALSE(fs::exists(windows_file("mrs2.ttf"))) << "the uninstall left the font behind";
    EXPECT_EQ(entry_listing(), "");
}

// A font of someone else's, there before the first install, stays through an
// install, an install over it and the uninstall.
TEST_P(WindowsInstaller, AFontThatWasThereBeforeIsKeptByteForByte)
{
    ASSERT_EQ(wine_to_the_end({"wineboot", "--init"}), 0);
    const std::string own_font = file_bytes(SORVANE_TEST_FONT);
    ASSERT_FALSE(own_font.empty());
    ASSERT_NE(own_font, file_bytes(build + "/windir/mrs2.ttf"));
    {
        std::ofstream file(windows_file("mrs2.ttf"), std::ios::binary);
        file << own_font;
    }

    for (int install = 1; install <= 2; install++) {
        ASSERT_EQ(wine_to_the_end({build + "/" + SORVANE_INSTALLER_NAME, "/S"}), 0);
        EXPECT_TRUE(fs::exists(windows_file("system32/sorvane.scr")));
        EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), own_font) << "install " << install << " replaced the font";
    }

    ASSERT_EQ(wine_to_the_end({UNINSTALLER, "/S"}), 0);
    EXPECT_FALSE(fs::exists(windows_file("system32/sorvane.scr")));
    EXPECT_EQ(entry_listing(), "");
    EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), own_font) << "the uninstall removed or changed the font";
}

INSTANTIATE_TEST_SUITE_P(
    Builds, WindowsInstaller,
    ::testing::Values(windows_build{"Windows32", SORVANE_SOURCE_DIR "/build-windows"},
                      windows_build{"Windows64", SORVANE_SOURCE_DIR "/build-windows-x86_64"}),
    [](const ::testing::TestParamInfo<windows_build> &case_info) { return std::string(case_info.param.name); });

}  // namespace
