// What the manual page (docs/sorvane.6) says that a run can show: the exit
// codes it lists, each met by real runs, and the places it names for the
// lock, where a running saver really holds it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"
#include "x_inspection.h"

namespace {

// The page is read from the source tree, so the tests check the page as it stands beside the code,
// not an installed copy.
const char *const MANUAL_PAGE = SORVANE_SOURCE_DIR "/docs/sorvane.6";

// The search goes on behind the text just put in, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty string is found at every position and the
// loop would not end.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The arguments of a request, split at blanks outside double quotes.
std::vector<std::string> request_arguments(const std::string &arguments)
{
    std::vector<std::string> words;
    bool quoted = false;
    bool in_word = false;
    for (char c : arguments) {
        if (c == '"') {
            quoted = !quoted;
            // An opening quote starts a word by itself, so "" gives an empty argument. A quote in
            // the middle of a word only switches quoting: "a b"c is the one word a bc.
            if (!in_word)
                words.emplace_back();
            in_word = true;
        } else if (c == ' ' && !quoted) {
            in_word = false;
        } else {
            if (!in_word)
                words.emplace_back();
            in_word = true;
            // Some word is open here, so back() exists.
            words.back() += c;
        }
    }
    return words;
}

// A line of the page as a reader sees it: requests that set fonts give
// their words (alternating ones run together), escapes give their characters.
std::string plain_text(const std::string &line)
{
    std::string text = line;
    const std::size_t blank = line.find(' ');
    // A request without arguments, such as .TP, has no blank and passes through as it is.
    if (line.rfind(".", 0) == 0 && blank != std::string::npos) {
        const std::string request = line.substr(1, blank - 1);
        // Alternating requests join their words without blanks: .BR sorvane (6) reads sorvane(6),
        // while .B one two reads one two.
        const bool alternating = request.size() == 2;  // .BR, .RB, .IR, ...
        text.clear();
        for (const std::string &word : request_arguments(line.substr(blank + 1)))
            text += (alternating || text.empty() ? "" : " ") + word;
    }
    for (const char *font : {"\\fB", "\\fI", "\\fR", "\\fP", "\\c"})
        text = replaced(text, font, "");
    // The quote escapes are turned into characters only after the arguments have been split;
    // earlier, the splitter would take them for quoting.
    text = replaced(text, "\\(lq", "\"");
    text = replaced(text, "\\(rq", "\"");
    text = replaced(text, "\\(dq", "\"");
    return replaced(text, "\\-", "-");
}

std::vector<std::string> page_lines(void)
{
    std::istringstream page(file_bytes(MANUAL_PAGE));
    std::vector<std::string> lines;
    for (std::string line; std::getline(page, line);)
        lines.push_back(line);
    return lines;
}

// The lines of one section, from after its .SH to the next .SH.
std::vector<std::string> section(const std::string &name)
{
    // Stays empty when the page has no section of that name, which the callers' checks on codes
    // and paths then report.
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string &line : page_lines()) {
        if (line.rfind(".SH", 0) == 0) {
            // The whole heading must match, and each other heading ends the section.
            inside = line == ".SH " + name;
            continue;
        }
        if (inside)
            lines.push_back(line);
    }
    return lines;
}

// EXIT STATUS: each code (the tag of a .TP paragraph) with its text.
std::map<int, std::string> exit_codes(void)
{
    std::map<int, std::string> codes;
    const std::vector<std::string> lines = section("EXIT STATUS");
    // No tag seen yet: text before the first .TP belongs to no code and is dropped.
    int code = -1;
    for (std::size_t index = 0; index < lines.size(); index++) {
        if (lines[index] == ".TP" && index + 1 < lines.size()) {
            // Steps over the tag line too, so that it does not become part of the code's text. A
            // tag line .B 255 reads as 255.
            code = std::atoi(plain_text(lines[++index]).c_str());
            codes[code] = "";
        } else if (code >= 0) {
            std::string &text = codes[code];
            // A request without arguments is layout and would put its name into the text. The
            // other lines are joined by single blanks, so a phrase is found even where the page
            // breaks it over two lines.
            if (lines[index].rfind(".", 0) != 0 || lines[index].find(' ') != std::string::npos)
                text += (text.empty() ? "" : " ") + plain_text(lines[index]);
        }
    }
    return codes;
}

// FILES: the paths it gives for the lock.
std::vector<std::string> lock_paths(void)
{
    std::vector<std::string> paths;
    for (const std::string &line : section("FILES")) {
        const std::string path = plain_text(line);
        // The size check comes first because size() - 5 would wrap around on a shorter path. A
        // bare .lock is left out as well.
        if (line.rfind(".I ", 0) == 0 && path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0)
            paths.push_back(path);
    }
    // The paths keep the page's order, which the lock tests rely on: the runtime directory first,
    // then the cache directory.
    return paths;
}

// Tells whether another open file holds the lock, by trying to take it without waiting. A flock
// lock belongs to the open file, so this new descriptor conflicts with the saver's. If the attempt
// succeeds, close gives the lock back at once. The file is not created here: a missing one counts
// as not held.
bool held(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return taken;
}

std::string host_name(void)
{
    // Zeroed, and filled to one byte less than its size, so the name ends in a zero even if it is
    // cut short.
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    return host;
}

TEST(ManualPage, ListsTheExitCodesThatRunsEndWith)
{
    std::set<int> listed;
    for (const auto &code : exit_codes())
        listed.insert(code.first);
    // Compared as whole sets, so a code added to the page fails here just as a removed one does.
    // 255 is how a parent process sees an exit with -1.
    EXPECT_EQ(listed, (std::set<int>{0, 1, 255})) << "a code without a run below that checks it";
}

// One run and what the page promises about it: the run must end with the code, and the page must
// have the phrase under that same code.
struct exit_claim {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char *name;
    int code;
    const char *phrase;  // what the page says under that code
    std::vector<std::string> args;
    bool on_display;     // run on a test server; else with DISPLAY unset
    // Added to the run's environment; most claims leave it out.
    std::vector<std::string> environment = {};
};

void PrintTo(const exit_claim &claim, std::ostream *out)
{
    *out << claim.name;
}

class ManualPageExitCode : public ::testing::TestWithParam<exit_claim> {
protected:
    x_server server;
    program_run run;

    void TearDown() override
    {
        end_program(&run);
        stop_x_server(&server);
    }
};

// Works on its own copy, so the claim, which is shared as the test's parameter, stays unchanged.
std::vector<std::string> environment_with_windir(std::vector<std::string> environment)
{
    environment.push_back("WINDIR=" + default_windir());
    return environment;
}

TEST_P(ManualPageExitCode, IsWhatTheRunEndsWith)
{
    const exit_claim &claim = GetParam();
    const std::map<int, std::string> codes = exit_codes();
    // Must stop the test here, because at() below throws for a code that is not listed.
    ASSERT_EQ(codes.count(claim.code), 1u) << "the page lists no exit code " << claim.code;
    EXPECT_NE(codes.at(claim.code).find(claim.phrase), std::string::npos)
        << "under " << claim.code << " the page says: " << codes.at(claim.code);

    if (claim.on_display) {
        ASSERT_TRUE(start_x_server(&server, "640x480x16"));
    }
    ASSERT_TRUE(start_program(&run, claim.on_display ? &server : nullptr, sorvane_path(), claim.args,
                              environment_with_windir(claim.environment)));
    // No process can end with this value, so a code that was never filled in cannot pass for a
    // real one.
    int code = -1000;
    ASSERT_TRUE(wait_for_exit(&run, 10000, &code)) << program_output(&run);
    EXPECT_EQ(code, claim.code) << program_output(&run);
}

// The phrases are matched letter for letter, so rewording the page means changing them here.
// WindowIdOutOfRange has no display and still expects 255, not 1: the id is refused before the
// missing display counts. The two claims on SORVANE_DISPLAY run with an X server, so their 1
// cannot come from a missing X display.
INSTANTIATE_TEST_SUITE_P(
    Claims, ManualPageExitCode,
    ::testing::Values(
        exit_claim{"NoModeLetter", 0, "a letter that names no mode", {"/x"}, false},
        exit_claim{"SettingsWithoutDisplay", 0, "without one they print their text on standard error and exit with 0",
                   {"/c"}, false},
        exit_claim{"NoticeWithoutDisplay", 0, "without one they print their text on standard error and exit with 0",
                   {"/a", "123"}, false},
        exit_claim{"SettingsWithIdOutOfRange", 0, "also with a window id out of range", {"/c:99999999999"}, false},
        exit_claim{"FullScreenWithoutDisplay", 1, "There is no X display, for s and p", {"/s"}, false},
        exit_claim{"PreviewWithoutDisplay", 1, "There is no X display, for s and p", {"/p", "123"}, false},
        exit_claim{"PreviewOfNoSuchWindow", 255, "the preview cannot (there is no such window", {"/p", "536870911"},
                   true},
        exit_claim{"WindowIdOutOfRange", 255, "when a window id is out of range", {"/p", "99999999999"}, false},
        exit_claim{"HostsWindowWithoutDisplay", 1, "and for a run in a screen saver's window", {"-root"}, false},
        exit_claim{"HostsWindowThatIsNone", 255, "window cannot (there is no such window",
                   {"-window-id", "536870911"}, true},
        exit_claim{"UnknownDisplaySystem", 1, "names neither x11 nor wayland", {"/s"}, true,
                   {"SORVANE_DISPLAY=wayland11"}},
        exit_claim{"WaylandForcedWithoutCompositor", 1, "SORVANE_DISPLAY=wayland and no Wayland compositor",
                   {"/s"}, true, {"SORVANE_DISPLAY=wayland", "WAYLAND_DISPLAY=sorvane-test-no-compositor"}}),
    [](const ::testing::TestParamInfo<exit_claim> &claim) { return std::string(claim.param.name); });

class ManualPageSaver : public ::testing::Test {
protected:
    x_server server;
    program_run saver;
    // Empty unless a test makes the directory; TearDown removes it only if set.
    std::string cache_home;

    void SetUp() override { ASSERT_TRUE(start_x_server(&server, "640x480x16")); }
    void TearDown() override
    {
        end_program(&saver);
        stop_x_server(&server);
        if (!cache_home.empty())
            std::system(("rm -rf " + shell_quoted(cache_home)).c_str());
    }

    ::testing::AssertionResult start_saver(program_run *run, const std::vector<std::string> &environment = {})
    {
        std::vector<std::string> all = environment;
        all.push_back("WINDIR=" + default_windir());
        if (!start_program(run, &server, sorvane_path(), {"/s"}, all))
            return ::testing::AssertionFailure() << "cannot start the saver";
        return ::testing::AssertionSuccess();
    }

    // Ends the saver as an idle watcher would, and sees that it let the lock
    // go.
    void end_saver_and_see_the_lock_go(const std::string &lock)
    {
        // The lock is looked at only after the exit has been seen; before that the saver may still
        // hold it.
        send_signal(&saver, SIGTERM);
        int code = -1000;
        ASSERT_TRUE(wait_for_exit(&saver, 5000, &code));
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(held(lock));
    }
};

TEST_F(ManualPageSaver, ASecondSaverEndsWithTheCodeItGivesAlsoOnAStopSignal)
{
    const std::map<int, std::string> codes = exit_codes();
    ASSERT_EQ(codes.count(255), 1u);
    EXPECT_NE(codes.at(255).find("another one is running"), std::string::npos) << codes.at(255);
    EXPECT_NE(codes.at(255).find("While the box that says why the full-screen saver cannot start is up, SIGTERM, "
                                 "SIGINT or SIGHUP ends the run at once with 255"),
              std::string::npos)
        << codes.at(255);

    // The first saver must hold the lock before the second starts, or either of them could become
    // the one that is refused.
    ASSERT_TRUE(start_saver(&saver));
    ASSERT_TRUE(wait_until([&] { return !saver_lock_is_free(server.runtime_dir); }, 10000))
        << program_output(&saver);
    program_run second;
    ASSERT_TRUE(start_saver(&second));
    // The signal must find the box already up, since the page's 255 is promised for that time; a
    // saver stopped while its rain runs ends with 0.
    ASSERT_NE(wait_for_window_of(server, second.pid, 10000), 0u) << program_output(&second);
    send_signal(&second, SIGHUP);
    int code = -1000;
    EXPECT_TRUE(wait_for_exit(&second, 5000, &code));
    EXPECT_EQ(code, 255);
    // TearDown knows only the fixture's own saver, so this one is ended here.
    end_program(&second);
}

TEST_F(ManualPageSaver, TheLockIsInThePrivateRuntimeDirectoryItNames)
{
    const std::vector<std::string> paths = lock_paths();
    ASSERT_EQ(paths.size(), 2u) << "the page names the lock's two places";
    ASSERT_EQ(paths[0].rfind("$XDG_RUNTIME_DIR/", 0), 0u) << paths[0];
    // Puts the test server's directory in place of the variable, giving the real path to probe.
    const std::string lock = replaced(paths[0], "$XDG_RUNTIME_DIR", server.runtime_dir);

    ASSERT_TRUE(start_saver(&saver));
    EXPECT_TRUE(wait_until([&] { return held(lock); }, 10000)) << lock << ": " << program_output(&saver);
    end_saver_and_see_the_lock_go(lock);
}

TEST_F(ManualPageSaver, ElseTheLockIsInTheCacheDirectoryItNames)
{
    const std::vector<std::string> paths = lock_paths();
    ASSERT_EQ(paths.size(), 2u) << "the page names the lock's two places";
    ASSERT_EQ(paths[1].rfind("$XDG_CACHE_HOME/", 0), 0u) << paths[1];
    char cache_template[] = "/tmp/sorvane-e2e-cache-XXXXXX";
    ASSERT_NE(mkdtemp(cache_template), nullptr);
    // Kept in the fixture at once, so TearDown removes the directory even if a later check ends
    // the test.
    cache_home = cache_template;
    // The page's path has two parts to fill in, the variable and the host's name.
    const std::string lock = replaced(replaced(paths[1], "$XDG_CACHE_HOME", cache_home), "<host>", host_name());

    // A runtime directory that others can read is not the user's alone.
    ASSERT_EQ(chmod(server.runtime_dir.c_str(), 0755), 0);
    ASSERT_TRUE(start_saver(&saver, {"XDG_CACHE_HOME=" + cache_home}));
    EXPECT_TRUE(wait_until([&] { return held(lock); }, 10000)) << lock << ": " << program_output(&saver);
    // The lock must be in the cache directory instead of the runtime directory, not in both.
    EXPECT_TRUE(saver_lock_is_free(server.runtime_dir));
    end_saver_and_see_the_lock_go(lock);
}

}  // namespace
