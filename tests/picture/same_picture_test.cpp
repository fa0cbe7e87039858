// The Windows build draws the same rain as the Linux build, byte for byte:
// both builds' render_frames draw the same fixed frames, the Windows one under
// Wine with a prefix of the test's own and no display, and the files must be
// equal, for each Windows build. A Windows build that is missing, or that no
// Wine here can run, is skipped with the reason.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e_support.h"

namespace {

const char *const FRAMES[] = {"screen", "edges", "font-missing"};

std::vector<std::string> windows_renderers(void)
{
    std::vector<std::string> paths;
    std::stringstream list(SORVANE_WINDOWS_RENDERERS);
    for (std::string path; std::getline(list, path, ':');)
        paths.push_back(path);
    return paths;
}

// Pixel differences between two frame files, for the failure message.
std::string describe_difference(const std::string &expected, const std::string &actual)
{
    if (expected.size() != actual.size())
        return "sizes differ: " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    const std::size_t header = expected.find('\n') + 1;
    std::size_t differing = 0, first = 0;
    for (std::size_t at = header; at + 1 < expected.size(); at += 2)
        if (expected.compare(at, 2, actual, at, 2) != 0 && differing++ == 0)
            first = (at - header) / 2;
    return std::to_string(differing) + " pixels differ, the first at x " + std::to_string(first % 640) + ", y " +
           std::to_string(first / 640);
}

// The Wine loader for the renderer's machine: for i386 the one the build
// names, which may run it under an emulator.
std::string loader_for(const std::string &executable)
{
    const std::string loader = wine_loader_for(executable);
    return loader == "/usr/lib/wine/wine" ? SORVANE_WINE32_LOADER : loader;
}

class SamePicture : public ::testing::Test {
protected:
    std::string directory;

    void SetUp() override
    {
        char path[] = "/tmp/sorvane-picture-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        directory = path;
    }

    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }

    // Runs the Linux renderer into <directory>/linux.
    void render_on_linux(void)
    {
        const std::string output = directory + "/linux";
        ASSERT_EQ(std::system(("mkdir -p '" + output + "'").c_str()), 0);
        const std::string command =
            std::string("env -u WINDIR '") + SORVANE_LINUX_RENDERER + "' '" + SORVANE_RAIN_FONT_FILE + "' '" + output + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Runs a Windows renderer under Wine into <directory>/<name>, in a fresh
    // prefix of the test's own, with no display. Paths go over as Wine's Z:
    // drive, which maps the Unix root.
    void render_under_wine(const std::string &loader, const std::string &executable, const std::string &name)
    {
        const std::string output = directory + "/" + name;
        ASSERT_EQ(std::system(("mkdir -p '" + output + "'").c_str()), 0);
        const std::string environment = "env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX='" + directory +
                                        "/prefix' WINELOADER='" + loader +
                                        "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
        const std::string command = environment + "'" + loader + "' '" + executable + "' 'Z:" +
                                    SORVANE_RAIN_FONT_FILE + "' 'Z:" + output + "' </dev/null";
        const int status = std::system(command.c_str());
        // The prefix's wineserver would linger for a few seconds; end it now.
        std::system((environment + "/usr/bin/wineserver -k >/dev/null 2>&1").c_str());
        ASSERT_EQ(status, 0) << command;
    }
};

// One case per Windows build of the renderer, named after its build's
// directory (build_windows, build_windows_x86_64).
class SamePictureOf : public SamePicture, public ::testing::WithParamInterface<std::string> {
};

TEST_P(SamePictureOf, TheWindowsBuildDrawsTheLinuxBuildsFramesByteForByte)
{
    const std::string &executable = GetParam();
    if (access(executable.c_str(), R_OK) != 0)
        GTEST_SKIP() << executable << " is not built";
    const std::string loader = loader_for(executable);
    if (loader.empty() || !wine_loader_runs(loader))
        GTEST_SKIP() << executable << ": no Wine here runs it (" << loader << ")";

    ASSERT_NO_FATAL_FAILURE(render_on_linux());
    // A frame of one colour would compare equal without proving anything.
    for (const char *frame : FRAMES) {
        const std::string pixels = file_bytes(directory + "/linux/" + frame + ".frame");
        ASSERT_EQ(pixels.size(), std::string("SORVANE565 640 480\n").size() + 640 * 480 * 2) << frame;
        EXPECT_NE(pixels.find_first_not_of('\0', pixels.find('\n') + 1), std::string::npos)
            << frame << " is all black";
    }

    ASSERT_NO_FATAL_FAILURE(render_under_wine(loader, executable, "windows"));
    for (const char *frame : FRAMES) {
        const std::string expected = file_bytes(directory + "/linux/" + frame + ".frame");
        const std::string actual = file_bytes(directory + "/windows/" + frame + ".frame");
        EXPECT_TRUE(expected == actual) << frame << ": " << describe_difference(expected, actual);
    }
}

std::string build_name(const ::testing::TestParamInfo<std::string> &info)
{
    // <build directory>/tests/picture/render_frames.exe
    std::string path = info.param;
    for (int up = 0; up < 3 && path.rfind('/') != std::string::npos; up++)
        path.erase(path.rfind('/'));
    std::string name = path.substr(path.rfind('/') + 1);
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Builds, SamePictureOf, ::testing::ValuesIn(windows_renderers()), build_name);

}  // namespace
