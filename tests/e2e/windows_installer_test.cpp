// The Windows installer under Wine, in a fresh prefix of the test's own, 64-
// and 32-bit: one installer carries both savers and puts the prefix's own in
// its system32 folder; a silent install puts the saver, its font and the
// licence notices in place, with an entry in Programs and Features, and the
// installed saver shows the rain; a silent uninstall takes away what the
// installs put there, the folders they made and the screen saver setting
// that named the saver, and nothing else. The installer is a 32-bit program:
// it runs through the Wine loader that runs 32-bit programs here
// (SORVANE_WINE32_LOADER). An installer that is not built
// (tools/build-windows.sh), or no such loader, is skipped with the reason.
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
const char *const DESKTOP = "HKCU\\Control Panel\\Desktop";
const char *const INSTALLED_SAVER = "C:\\windows\\system32\\sorvane.scr";
const char *const INSTALL_PLACE = "C:\\Program Files\\Sorvane";
const std::string UNINSTALLER = std::string(INSTALL_PLACE) + "\\uninstall.exe";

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

// The machine a Windows executable is built for, from its PE header: 0x14C
// for i386, 0x8664 for x86-64; 0 when it is no PE file.
unsigned pe_machine(const std::string &bytes)
{
    if (bytes.size() < 0x40)
        return 0;
    const unsigned pe = static_cast<unsigned char>(bytes[0x3C]) | static_cast<unsigned char>(bytes[0x3D]) << 8;
    if (bytes.size() < pe + 6 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return 0;
    return static_cast<unsigned char>(bytes[pe + 4]) | static_cast<unsigned char>(bytes[pe + 5]) << 8;
}

// What each package's notices must hold: our licence, and a line of each
// licence of what the saver is built with.
const char *const NOTICES[] = {
    "Copyright (c) 2026 The Sorvane developers",
    "Permission is hereby granted, free of charge, to any person obtaining a copy",  // MIT
    "Portions of this software are copyright \xC2\xA9 2022 The FreeType",             // FreeType's credit
    "The FreeType Project LICENSE",
    "Allegro is gift-ware.",
    "Bitstream Vera is a trademark of Bitstream, Inc.",
    "of the fonts accompanying this license (\"Fonts\")",  // the Bitstream Vera licence
    "Redistributions in binary form must reproduce the accompanying",  // MinGW-w64's runtime
    "Copyright (C) 1997-2001 Lucent Technologies",                     // its gdtoa
    "Copyright (c) 2011-2016 mingw-w64 project",                       // winpthreads
};

// A prefix kind: its Wine architecture, and the saver it should get.
struct prefix_kind {
    const char *name;
    const char *architecture;  // WINEARCH
    const char *saver;         // the build's sorvane.scr it should hold
    unsigned machine;
};

void PrintTo(const prefix_kind &kind, std::ostream *out)
{
    *out << kind.name;
}

class WindowsInstaller : public ::testing::TestWithParam<prefix_kind> {
protected:
    std::string installer = SORVANE_WINDOWS_INSTALLER;
    std::string installer_loader = SORVANE_WINE32_LOADER;
    std::string loader;     // runs the prefix's own programs
    std::string directory;  // the test's own: the prefix and the saver's output
    std::string prefix;
    x_server server;
    program_run saver;

    void SetUp() override
    {
        if (access(installer.c_str(), R_OK) != 0)
            GTEST_SKIP() << installer << " is not built (tools/build-windows.sh)";
        if (installer_loader.empty() || !wine_loader_runs(installer_loader))
            GTEST_SKIP() << "no Wine loader here runs 32-bit programs (SORVANE_WINE32_LOADER is \""
                         << installer_loader << "\")";
        loader = GetParam().machine == 0x8664 ? "/usr/lib/wine/wine64" : installer_loader;
        if (!wine_loader_runs(loader))
            GTEST_SKIP() << loader << " does not run here";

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

    std::vector<std::string> wine_variables(const std::string &with_loader = "") const
    {
        return {"WINEPREFIX=" + prefix, "WINEARCH=" + std::string(GetParam().architecture),
                "WINELOADER=" + (with_loader.empty() ? loader : with_loader), "WINEDEBUG=-all",
                "WINEDLLOVERRIDES=mscoree,mshtml="};
    }

    std::string wine_environment(const std::string &with_loader = "") const
    {
        std::string text = "env -u DISPLAY -u WAYLAND_DISPLAY";
        for (const std::string &variable : wine_variables(with_loader))
            text += " " + shell_quoted(variable);
        return text;
    }

    // Runs a program of the prefix with no display, for at most two minutes
    // (a 32-bit one may be emulated); its exit code, and what it printed in
    // `output`.
    int wine(const std::vector<std::string> &args, std::string *output = nullptr, const std::string &with = "")
    {
        const std::string run_with = with.empty() ? loader : with;
        std::string command = wine_environment(run_with) + " timeout 120 " + shell_quoted(run_with);
        for (const std::string &arg : args)
            command += " " + shell_quoted(arg);
        return run_command(command + " 2>/dev/null </dev/null", output);
    }

    // The same, then waits until every process of the prefix has ended: an
    // uninstaller goes on in a copy of itself after the first one exits. One
    // still running after two minutes (waiting for an answer nobody can
    // give, with no display) is ended, and the run counts as failed.
    int wine_to_the_end(const std::vector<std::string> &args, const std::string &with = "")
    {
        const int code = wine(args, nullptr, with);
        if (std::system((wine_environment() + " timeout 120 /usr/bin/wineserver -w").c_str()) != 0) {
            std::system((wine_environment() + " /usr/bin/wineserver -k").c_str());
            return -1;
        }
        return code;
    }

    // Makes the prefix as the installer would: through the 32-bit loader, so
    // that it is made for 32-bit programs too.
    int make_prefix(void) { return wine_to_the_end({"wineboot", "--init"}, installer_loader); }

    // The installer or the uninstaller, both 32-bit programs.
    int install(const std::vector<std::string> &args = {"/S"})
    {
        std::vector<std::string> command = {installer};
        command.insert(command.end(), args.begin(), args.end());
        return wine_to_the_end(command, installer_loader);
    }
    int uninstall(const std::vector<std::string> &command) { return wine_to_the_end(command, installer_loader); }

    fs::path windows_file(const std::string &name) const { return prefix + "/drive_c/windows/" + name; }
    fs::path drive_c(const std::string &name) const { return prefix + "/drive_c/" + name; }

    // The Programs and Features entry as the prefix's own `reg query` lists
    // it: a line for each value, its name, type and data. Empty when there
    // is no entry.
    std::string entry_listing(void)
    {
        std::string listing;
        const int code = wine({"reg", "query", ENTRY}, &listing);
        std::system((wine_environment() + " /usr/bin/wineserver -w").c_str());
        return code == 0 ? listing : std::string();
    }

    // The screen saver Windows starts, or "(unset)".
    std::string active_saver(void)
    {
        std::string listing;
        const int code = wine({"reg", "query", DESKTOP, "/v", "SCRNSAVE.EXE"}, &listing);
        std::system((wine_environment() + " /usr/bin/wineserver -w").c_str());
        return code == 0 ? registry_value(listing, "SCRNSAVE.EXE") : "(unset)";
    }

    // Nothing of ours left in the prefix.
    void expect_nothing_left(const std::string &when)
    {
        EXPECT_FALSE(fs::exists(windows_file("system32/sorvane.scr"))) << when;
        EXPECT_FALSE(fs::exists(windows_file("syswow64/sorvane.scr"))) << when;
        EXPECT_FALSE(fs::exists(windows_file("mrs2.ttf"))) << when;
        EXPECT_FALSE(fs::exists(drive_c("Program Files/Sorvane"))) << when;
        EXPECT_FALSE(fs::exists(drive_c("Program Files (x86)/Sorvane"))) << when;
        EXPECT_EQ(entry_listing(), "") << when;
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
            60000);
        return image;
    }
};

TEST_P(WindowsInstaller, SilentInstallPutsThePrefixsOwnSaverInSystem32AndSilentUninstallRemovesIt)
{
    const std::string bundled_font = file_bytes(SORVANE_WINDOWS_FONT);
    ASSERT_FALSE(bundled_font.empty());
    const std::string expected_saver = file_bytes(GetParam().saver);
    ASSERT_FALSE(expected_saver.empty()) << GetParam().saver;

    ASSERT_EQ(install(), 0);
    const std::string installed = file_bytes(windows_file("system32/sorvane.scr"));
    EXPECT_EQ(pe_machine(installed), GetParam().machine) << std::hex << pe_machine(installed);
    EXPECT_TRUE(installed == expected_saver) << "system32 holds another build than " << GetParam().saver;
    EXPECT_FALSE(fs::exists(windows_file("syswow64/sorvane.scr"))) << "a copy went to the 32-bit system folder";
    EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), bundled_font);
    // The notices beside the uninstaller.
    const std::string notices = file_bytes(drive_c("Program Files/Sorvane/LICENSE.txt"));
    for (const char *notice : NOTICES)
        EXPECT_NE(notices.find(notice), std::string::npos) << "LICENSE.txt lacks: " << notice;
    EXPECT_EQ(notices.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    EXPECT_EQ(notices.find("\r\n"), notices.find('\n') - 1) << "not CRLF";

    // Named as the saver's version record names it; Programs and Features
    // runs the uninstall command, tools that must not be asked anything the
    // quiet one. It shows the saver's icon and offers no change or repair.
    const std::string listing = entry_listing();
    EXPECT_EQ(registry_value(listing, "DisplayName"), "Sorvane Screensaver") << listing;
    EXPECT_EQ(registry_value(listing, "DisplayVersion"), SORVANE_VERSION);
    EXPECT_EQ(registry_value(listing, "Publisher"), "Sorvane Developers");
    EXPECT_EQ(registry_value(listing, "UninstallString"), "\"" + UNINSTALLER + "\"");
    EXPECT_EQ(registry_value(listing, "QuietUninstallString"), "\"" + UNINSTALLER + "\" /S");
    EXPECT_EQ(registry_value(listing, "InstallLocation"), INSTALL_PLACE);
    EXPECT_EQ(registry_value(listing, "DisplayIcon"), INSTALLED_SAVER);
    EXPECT_EQ(registry_value(listing, "NoModify", "REG_DWORD"), "0x1");
    EXPECT_EQ(registry_value(listing, "NoRepair", "REG_DWORD"), "0x1");

    const rgb_image image = rain_of_installed_saver();
    const rain_census census = count_rain(image, 0, 0, 640, 480);
    EXPECT_GT(census.lit, 5000) << "no rain: " << program_output(&saver);
    EXPECT_EQ(census.off_ramp, 0);
    // A move of the mouse ends it: a key would reach the saver only once Wine
    // has made its window active, which nothing does here without a window
    // manager. The saver sees the mouse only once Wine has given it the
    // mouse, which can come well after the first frames under an emulated
    // loader; a move before that goes by unseen, so the mouse is moved back
    // and forth, as a person would, until the saver goes.
    int code = -1;
    EXPECT_TRUE(wait_until(
        [&] {
            run_on_display(server, "xdotool mousemove_relative -- 5 0 sleep 0.5 mousemove_relative -- -5 0");
            return wait_for_exit(&saver, 500, &code);
        },
        30000))
        << "no move of the mouse ended the saver";
    EXPECT_EQ(code, 0);
    end_program(&saver);

    ASSERT_EQ(uninstall({UNINSTALLER, "/S"}), 0);
    expect_nothing_left("after the uninstall");
}

// An install over an earlier one, as an update is: the font the first one
// put there is still the install's own and goes with the uninstall, which
// the entry's quiet command runs without asking anything. An uninstaller
// run again after that (a copy kept from before) finds nothing to do and
// fails at nothing.
TEST_P(WindowsInstaller, AnInstallOverAnotherAndTwoUninstallsLeaveNothingBehind)
{
    ASSERT_EQ(install(), 0);
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), file_bytes(SORVANE_WINDOWS_FONT));
    const std::string kept_uninstaller = directory + "/uninstall.exe";
    fs::copy_file(drive_c("Program Files/Sorvane/uninstall.exe"), kept_uninstaller);

    const std::vector<std::string> quiet_uninstall =
        command_words(registry_value(entry_listing(), "QuietUninstallString"));
    ASSERT_FALSE(quiet_uninstall.empty()) << "no quiet uninstall command";
    ASSERT_EQ(uninstall(quiet_uninstall), 0);
    expect_nothing_left("after the first uninstall");

    EXPECT_EQ(uninstall({kept_uninstaller, "/S", std::string("_?=") + INSTALL_PLACE}), 0);
    expect_nothing_left("after the second uninstall");
}

// A font of someone else's, there before the first install, stays through an
// install, an install over it and the uninstall.
TEST_P(WindowsInstaller, AFontThatWasThereBeforeIsKeptByteForByte)
{
    ASSERT_EQ(make_prefix(), 0);
    const std::string own_font = file_bytes(SORVANE_TEST_FONT);
    ASSERT_FALSE(own_font.empty());
    ASSERT_NE(own_font, file_bytes(SORVANE_WINDOWS_FONT));
    {
        std::ofstream file(windows_file("mrs2.ttf"), std::ios::binary);
        file << own_font;
    }

    for (int round = 1; round <= 2; round++) {
        ASSERT_EQ(install(), 0);
        EXPECT_TRUE(fs::exists(windows_file("system32/sorvane.scr")));
        EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), own_font) << "install " << round << " replaced the font";
    }

    ASSERT_EQ(uninstall({UNINSTALLER, "/S"}), 0);
    EXPECT_FALSE(fs::exists(windows_file("system32/sorvane.scr")));
    EXPECT_EQ(entry_listing(), "");
    EXPECT_EQ(file_bytes(windows_file("mrs2.ttf")), own_font) << "the uninstall removed or changed the font";
}

// One install place: a second install told another folder moves there (the
// first folder, which it made, goes with its uninstaller), and the
// uninstall removes every folder the install made, but not one that was
// there before.
TEST_P(WindowsInstaller, ASecondInstallElsewhereMovesThePlaceAndTheUninstallRemovesTheFoldersItMade)
{
    ASSERT_EQ(install(), 0);
    ASSERT_TRUE(fs::exists(drive_c("Program Files/Sorvane/uninstall.exe")));
    ASSERT_EQ(install({"/S", "/D=C:\\Made\\For\\Sorvane"}), 0);
    EXPECT_FALSE(fs::exists(drive_c("Program Files/Sorvane"))) << "the first place is still there";
    EXPECT_TRUE(fs::exists(drive_c("Made/For/Sorvane/uninstall.exe")));
    EXPECT_TRUE(fs::exists(drive_c("Made/For/Sorvane/LICENSE.txt")));
    const std::string listing = entry_listing();
    EXPECT_EQ(registry_value(listing, "InstallLocation"), "C:\\Made\\For\\Sorvane") << listing;
    // An install without a folder goes to the entry's place.
    ASSERT_EQ(install(), 0);
    EXPECT_FALSE(fs::exists(drive_c("Program Files/Sorvane")));
    ASSERT_EQ(uninstall({"C:\\Made\\For\\Sorvane\\uninstall.exe", "/S"}), 0);
    EXPECT_FALSE(fs::exists(drive_c("Made"))) << "a folder the install made is left";
    expect_nothing_left("after the uninstall");

    fs::create_directories(drive_c("Mine"));
    ASSERT_EQ(install({"/S", "/D=C:\\Mine"}), 0);
    EXPECT_TRUE(fs::exists(drive_c("Mine/uninstall.exe")));
    ASSERT_EQ(uninstall({"C:\\Mine\\uninstall.exe", "/S"}), 0);
    EXPECT_TRUE(fs::is_directory(drive_c("Mine"))) << "a folder that was there before is gone";
    EXPECT_TRUE(fs::is_empty(drive_c("Mine")));
}

// The screen saver setting is cleared when it names the saver the uninstall
// removes, in any form Windows takes the path in, and only then.
TEST_P(WindowsInstaller, TheUninstallClearsTheActiveSaverOnlyWhenItNamesOurs)
{
    struct row {
        const char *setting;  // nullptr: unset
        bool cleared;
    };
    const row rows[] = {
        {"C:\\windows\\system32\\sorvane.scr", true},
        {"C:\\WINDOWS\\SYSTEM32\\SORVANE.SCR", true},
        {"%SystemRoot%\\System32\\sorvane.scr", true},
        {"C:\\windows\\system32\\..\\system32\\sorvane.scr", true},
        {"C:\\windows\\system32\\scrnsave.scr", false},
        {"C:\\Savers\\sorvane.scr", false},
        {nullptr, false},
    };
    for (const row &each : rows) {
        const std::string setting = each.setting ? each.setting : "(unset)";
        SCOPED_TRACE(setting);
        ASSERT_EQ(install(), 0);
        if (each.setting)
            ASSERT_EQ(wine({"reg", "add", DESKTOP, "/v", "SCRNSAVE.EXE", "/t", "REG_SZ", "/d", each.setting, "/f"}), 0);
        else
            wine({"reg", "delete", DESKTOP, "/v", "SCRNSAVE.EXE", "/f"});
        ASSERT_EQ(active_saver(), setting);
        ASSERT_EQ(uninstall({UNINSTALLER, "/S"}), 0);
        EXPECT_EQ(active_saver(), each.cleared ? "(unset)" : setting);
    }
}

// The installer's pages, as a person sees them: first the licence; then the
// folder page, which says what goes where, since only the uninstaller and the
// notices go to the folder chosen there. Read with the Wine tests' window
// probe (a program of the Windows build's machine).
TEST_P(WindowsInstaller, ThePagesShowTheLicenceAndSayWhatGoesWhere)
{
    std::string probe;
    // A 64-bit probe runs in a 64-bit prefix only.
    const bool wide = GetParam().machine == 0x8664;
    for (const char *suite : {wide ? "wine-x86_64" : "wine-i686", "wine"}) {
        const std::string candidate = SORVANE_TESTS_BINARY_DIR "/" + std::string(suite) + "/window_probe.exe";
        if (probe.empty() && access(candidate.c_str(), R_OK) == 0)
            probe = candidate;
    }
    if (probe.empty())
        GTEST_SKIP() << "no window probe: configure with SORVANE_WINDOWS_SCR and build";
    const std::string probe_loader = wine_loader_for(probe) == "/usr/lib/wine/wine" ? installer_loader : loader;
    if (wine_loader_for(probe) == "/usr/lib/wine/wine64" && GetParam().machine != 0x8664)
        GTEST_SKIP() << "the window probe is a 64-bit program";
    ASSERT_EQ(make_prefix(), 0);
    ASSERT_TRUE(start_x_server(&server, "800x600x24"));
    program_run setup;
    ASSERT_TRUE(start_program(&setup, &server, installer_loader, {installer}, wine_variables(installer_loader)));

    // Every window's and control's line, once a control says `text`.
    std::string windows;
    const auto page_with = [&](const std::string &text) {
        return wait_until(
            [&] {
                windows.clear();
                run_command(wine_environment(probe_loader) + " DISPLAY=" + server.display + " " +
                                shell_quoted(probe_loader) + " " + shell_quoted(probe) + " windows 2>/dev/null",
                            &windows);
                return windows.find(text) != std::string::npos;
            },
            120000);
    };
    // Clicks the button that says `label`.
    const auto click = [&](const std::string &label) {
        std::istringstream lines(windows);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("child ", 0) != 0 || line.size() < label.size() + 7 ||
                line.compare(line.size() - label.size() - 7, std::string::npos, "Button\t" + label) != 0)
                continue;
            std::istringstream fields(line.substr(6));
            unsigned long handle, parent;
            long x, y, width, height;
            fields >> handle >> parent >> x >> y >> width >> height;
            return run_on_display(server, "xdotool mousemove " + std::to_string(x + width / 2) + " " +
                                              std::to_string(y + height / 2) + " click 1") == 0;
        }
        return false;
    };

    // (Wine gives no other process the text of its rich edit control: the
    // text shown is LICENSE.txt, whose notices are checked once installed.)
    ASSERT_TRUE(page_with("Sorvane is free software under the MIT licence")) << windows << program_output(&setup);
    ASSERT_TRUE(click("I &Agree")) << windows;

    ASSERT_TRUE(page_with("Folder for the uninstaller and notices")) << windows;
    for (const char *says : {"goes to the system folder (C:\\windows\\system32)",
                             "its font mrs2.ttf to the Windows directory (C:\\windows)",
                             "The folder below holds only its uninstaller and its licence notices (LICENSE.txt)"})
        EXPECT_NE(windows.find(says), std::string::npos) << "the folder page does not say: " << says << "\n" << windows;
    EXPECT_EQ(windows.find("Setup will install"), std::string::npos) << windows;
    end_program(&setup);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, WindowsInstaller,
    ::testing::Values(prefix_kind{"Windows64", "win64", SORVANE_SOURCE_DIR "/build-windows-x86_64/sorvane.scr", 0x8664},
                      prefix_kind{"Windows32", "win32", SORVANE_SOURCE_DIR "/build-windows/sorvane.scr", 0x14C}),
    [](const ::testing::TestParamInfo<prefix_kind> &case_info) { return std::string(case_info.param.name); });

}  // namespace
