/*
 * Runs a private headless sway in a temporary directory, speaks to it through shell commands run
 * as its clients, and tears it down. start_sway fills the sway_session step by step: directories,
 * process, sockets, outputs, pointer, XWayland display. The later helpers read those fields, so
 * run_in_session and swaymsg work once the Wayland and IPC sockets are known. A start that fails
 * cleans nothing up: it leaves the session as far as it got, for sway_log to read and then for
 * stop_sway to clear away.
 */
#include "sway_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A limit for each wait, not for the whole start: start_sway spends it anew on sway's answer, on
// both XWayland waits and on each output's picture.
const int READY_MS = 20000;  // sway, its outputs, XWayland and the panel, on a busy machine
const int STOP_MS = 5000;
const uid_t SWAY_USER = 65534;  // nobody, when the tests run as root

// The last entry in directory order that starts with `prefix` and does not end in `unless_suffix`:
// with "wayland-" and ".lock", "wayland-1" is taken and "wayland-1.lock" passed over. Empty when
// nothing fits or the directory cannot be opened. An empty `unless_suffix` ends every name, so it
// would find nothing.
std::string file_in(const std::string &directory, const std::string &prefix, const std::string &unless_suffix)
{
    DIR *dir = opendir(directory.c_str());
    if (dir == nullptr)
        return "";
    std::string found;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length comes first: for a name shorter than the suffix the subtraction would wrap
        // round and compare() would throw.
        const bool suffixed = name.size() >= unless_suffix.size() &&
                              name.compare(name.size() - unless_suffix.size(), unless_suffix.size(), unless_suffix) == 0;
        if (name.rfind(prefix, 0) == 0 && !suffixed)
            found = name;
    }
    closedir(dir);
    return found;
}

// start_sway's last step looks for exactly these two colours in a screenshot, so a change here
// needs the same change there.
std::string sway_config(const sway_options &options)
{
    // A blue desktop (swaybg), so that any pixel of it left uncovered shows.
    std::string config = options.desktop ? "output * bg #0000ff solid_color\n" : "";
    if (options.arrow_hidden)
        config += "seat * hide_cursor 1\n";
    config += options.xwayland ? "xwayland enable\n" : "xwayland disable\n";
    if (options.panel)  // magenta, so that any pixel of it shows
        config += "bar {\n  position top\n  colors {\n    background #ff00ff\n  }\n}\n";
    return config;
}

// sway with nothing of the test's environment but what it needs, as the
// unprivileged user when the tests run as root, leading a process group.
pid_t spawn_sway(const sway_session &session, int output_count, const std::string &config_path)
{
    const std::string log_path = session.directory + "/sway.log";
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setpgid(0, 0);
    // Opened before setpriv drops root: the session's directory belongs to the tests' user, and
    // sway's user could not create a file in it.
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nothing = open("/dev/null", O_RDONLY);
    // _exit, here and below, ends the child without running the test's exit handlers or flushing
    // its copied stdio buffers a second time.
    if (log < 0 || nothing < 0)
        _exit(126);
    dup2(nothing, 0);
    dup2(log, 1);
    dup2(log, 2);
    const std::string outputs = "WLR_HEADLESS_OUTPUTS=" + std::to_string(output_count);
    const std::string runtime = "XDG_RUNTIME_DIR=" + session.runtime_dir;
    const std::string home = "HOME=" + session.runtime_dir;
    // The headless backend and the pixman renderer need no display hardware or GPU, and the
    // libinput setting lets sway start without input devices. The pointers lead into the strings
    // above, which must live until the exec.
    const char *environment[] = {"PATH=/usr/local/bin:/usr/bin:/bin", runtime.c_str(), home.c_str(),
                                 "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                 outputs.c_str(), nullptr};
    // setpriv, like env below, replaces itself with sway, so the pid from fork() stays sway's own
    // and signals sent to it reach sway, not a wrapper.
    if (geteuid() == 0) {
        const std::string id = std::to_string(SWAY_USER);
        const std::string reuid = "--reuid=" + id, regid = "--regid=" + id;
        execle("/usr/bin/setpriv", "setpriv", reuid.c_str(), regid.c_str(), "--clear-groups", "sway", "-c",
               config_path.c_str(), nullptr, environment);
    } else {
        // execle does not search PATH; env does, with the PATH given in the environment above.
        execle("/usr/bin/env", "env", "sway", "-c", config_path.c_str(), nullptr, environment);
    }
    _exit(127);
}

// The virtual pointer helper, once it has said that its pointer exists.
pid_t spawn_pointer(const sway_session &session)
{
    // The helper says "ready" on its standard output, which is this pipe.
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // In sway's group, so that the group kill in stop_sway reaches the helper too.
        setpgid(0, session.group);
        setenv("XDG_RUNTIME_DIR", session.runtime_dir.c_str(), 1);
        setenv("WAYLAND_DISPLAY", session.wayland_display.c_str(), 1);
        dup2(ready[1], 1);
        close(ready[0]);
        execl(SORVANE_VIRTUAL_POINTER, SORVANE_VIRTUAL_POINTER, nullptr);
        _exit(127);
    }
    // While this copy of the writing end is open, the read below would not see end of file if the
    // helper ended without a word.
    close(ready[1]);
    char said[8] = {};
    // At most 7 bytes, so the last of the 8 stays zero. A failed fork, an early end and a short
    // answer all give a count under 5 and are refused.
    const ssize_t count = pid > 0 ? read(ready[0], said, sizeof said - 1) : -1;
    close(ready[0]);
    if (count < 5 || std::string(said, 5) != "ready") {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    return pid;
}

std::string outputs_json(const sway_session &session)
{
    std::string json;
    run_in_session(session, "swaymsg -r -t get_outputs", &json);
    return json;
}

// A plain text search, not a JSON parser: it relies on the spacing of `"name": "` as sway prints
// it. `"name": "HEADLESS-1"` gives HEADLESS-1, and text without the mark gives an empty list.
std::vector<std::string> output_names(const std::string &json)
{
    std::vector<std::string> names;
    const std::string mark = "\"name\": \"";
    for (std::size_t at = json.find(mark); at != std::string::npos; at = json.find(mark, at + 1)) {
        const std::size_t start = at + mark.size();
        names.push_back(json.substr(start, json.find('"', start) - start));
    }
    return names;
}

// The state letter of /proc/PID/stat: 'T' when stopped; 0 when gone.
char process_state(pid_t pid)
{
    // The command name stands in parentheses and may hold spaces or a ')' itself, so the last ')'
    // is the one to count from: in "123 (sway) T 1" it is at 9 and the state at 11.
    const std::string stat = file_bytes("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// Returns false in all cases, so that start_sway can note the reason and leave in one statement.
bool fail(sway_session *session, const std::string &reason)
{
    session->failure = reason;
    return false;
}

}  // namespace

// The order matters: modes need sway's sockets, the pointer needs the Wayland socket's name, and
// the pictures need the modes set. Failures before sway runs return without a reason in `failure`.
bool start_sway(sway_session *session, const sway_options &options)
{
    // Orphans of sway's (XWayland, swaybar) come back to the test, which
    // reaps them, rather than to an init that may not.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    char directory[] = "/tmp/sorvane-e2e-sway-XXXXXX";
    if (mkdtemp(directory) == nullptr)
        return false;
    session->directory = directory;
    session->runtime_dir = session->directory + "/runtime";
    chmod(directory, 0755);  // sway's user reads its configuration here
    if (mkdir(session->runtime_dir.c_str(), 0700) != 0)
        return false;
    // Made by root with mode 0700, the directory would shut sway's user out, and sway creates its
    // sockets there. The clients' directory below stays with the tests' user.
    if (geteuid() == 0 && chown(session->runtime_dir.c_str(), SWAY_USER, SWAY_USER) != 0)
        return false;
    session->client_runtime_dir = session->directory + "/client-runtime";
    if (mkdir(session->client_runtime_dir.c_str(), 0700) != 0)
        return false;
    const std::string config_path = session->directory + "/sway.config";
    // The unnamed stream closes at the end of this statement, so the file is whole before sway
    // reads it.
    std::ofstream(config_path) << sway_config(options);

    session->pid = spawn_sway(*session, static_cast<int>(options.outputs.size()), config_path);
    if (session->pid < 0)
        return false;
    // The child makes the same call. Whichever runs first, the group exists before it is used
    // here; once the child has called exec this one fails, but by then the child's has done the
    // work.
    setpgid(session->pid, session->pid);
    session->group = session->pid;
    const bool answers = wait_until(
        [&] {
            // 0 means still running. Anything else ends the wait at once instead of using up
            // READY_MS, and the pid of -1 tells the check below that this "true" was no answer. It
            // also keeps stop_sway from signalling a pid already reaped.
            if (waitpid(session->pid, nullptr, WNOHANG) != 0) {
                session->pid = -1;
                return true;  // ended: said below
            }
            session->wayland_display = file_in(session->runtime_dir, "wayland-", ".lock");
            const std::string ipc = file_in(session->runtime_dir, "sway-ipc.", "-");
            session->ipc_socket = ipc.empty() ? "" : session->runtime_dir + "/" + ipc;
            // The sockets are tested first, so swaymsg is not run before there is one to speak to.
            // ipc_socket is set above because outputs_json takes it from the session.
            return !session->wayland_display.empty() && !ipc.empty() &&
                   output_names(outputs_json(*session)).size() == options.outputs.size();
        },
        READY_MS);
    if (!answers || session->pid < 0)
        return fail(session, "sway does not answer with its outputs");

    int left = 0;
    for (const sway_output &output : options.outputs) {
        if (!swaymsg(*session, "output " + output.name + " mode " + std::to_string(output.width) + "x" +
                                   std::to_string(output.height) + " scale " + std::to_string(output.scale) +
                                   " position " + std::to_string(left) + " 0"))
            return fail(session, "sway does not set " + output.name);
        // Positions are in scaled units: an output 3840 wide at scale 2 takes 1920 of the layout,
        // so the next begins at 1920. The scale must not be 0.
        left += output.width / output.scale;
    }

    session->pointer_pid = spawn_pointer(*session);
    if (session->pointer_pid < 0)
        return fail(session, "no virtual pointer");

    if (options.xwayland) {
        // sway's own environment names its XWayland display, and only sway's
        // user may connect to it until that user lets the tests' in.
        const std::string display_file = session->runtime_dir + "/x-display";
        const std::string script = session->directory + "/tell-display.sh";
        const passwd *tests_user = getpwuid(geteuid());
        // Run by sway, the script sees sway's DISPLAY and XDG_RUNTIME_DIR. The && writes the file
        // after xhost has succeeded, so a file with content means access is granted; printf %s
        // adds no newline, so the content is the bare ":N".
        std::ofstream(script) << "xhost +si:localuser:" << (tests_user != nullptr ? tests_user->pw_name : "root")
                              << " >/dev/null && printf %s \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/x-display\"\n";
        if (!swaymsg(*session, "exec sh " + script) ||
            !wait_until([&] { return !file_bytes(display_file).empty(); }, READY_MS))
            return fail(session, "sway does not name its XWayland display");
        session->x_display = file_bytes(display_file);
        // x_display must be set by now: run_in_session takes DISPLAY from it and unsets the
        // variable while it is empty.
        if (!wait_until([&] { return run_in_session(*session, "xdpyinfo >/dev/null 2>&1") == 0; }, READY_MS))
            return fail(session, "XWayland takes no connection on " + session->x_display);
    }
    for (const sway_output &output : options.outputs) {
        rgb_image image;
        const bool shown = wait_until(
            [&] {
                if (!output_screenshot(*session, output.name, &image))
                    return false;
                // Screenshots are in buffer pixels, so the mode's size is used unscaled: at
                // 1920x1080 the points are (960, 2), within the panel, and (960, 540), on the
                // desktop. With neither asked for, a screenshot that succeeds is enough.
                const rgb top = pixel_at(image, output.width / 2, 2);
                const rgb middle = pixel_at(image, output.width / 2, output.height / 2);
                return (!options.desktop || (middle.red == 0 && middle.green == 0 && middle.blue == 255)) &&
                       (!options.panel || (top.red == 255 && top.green == 0 && top.blue == 255));
            },
            READY_MS);
        if (!shown)
            return fail(session, output.name + " shows no desktop or no panel");
    }
    return true;
}

// Leaves the group, the pointer helper and the files to stop_sway, which must still be called; the
// pid of -1 makes it skip sway itself.
void kill_sway(sway_session *session)
{
    if (session->pid > 0) {
        kill(session->pid, SIGKILL);
        waitpid(session->pid, nullptr, 0);
        session->pid = -1;
    }
}

bool pause_sway(const sway_session &session)
{
    if (session.pid <= 0 || kill(session.pid, SIGSTOP) != 0)
        return false;
    // kill() returns before the signal has taken effect, so the stop is confirmed from /proc.
    return wait_until([&] { return process_state(session.pid) == 'T'; }, STOP_MS);
}

void resume_sway(const sway_session &session)
{
    if (session.pid > 0)
        kill(session.pid, SIGCONT);
}

// Sway goes first, then the pointer helper, then what is left of the group, and the files last.
// Each part is skipped when its field was not set, so a half-started session can be passed, and
// each field is reset, so a second call does nothing.
void stop_sway(sway_session *session)
{
    resume_sway(*session);  // a stopped sway does not end on SIGTERM
    if (session->pid > 0) {
        kill(session->pid, SIGTERM);
        int status = 0;
        if (!wait_until([&] { return waitpid(session->pid, &status, WNOHANG) == session->pid; }, STOP_MS)) {
            kill(session->pid, SIGKILL);
            waitpid(session->pid, nullptr, 0);
        }
        session->pid = -1;
    }
    if (session->pointer_pid > 0) {
        kill(session->pointer_pid, SIGKILL);
        waitpid(session->pointer_pid, nullptr, 0);
        session->pointer_pid = -1;
    }
    if (session->group > 0) {
        reap_process_group(session->group, STOP_MS / 5);  // XWayland and the panel end with sway
        // What outlives the first second is killed, the negative number naming the whole group.
        // Orphans are this process's to reap because start_sway made it their subreaper.
        kill(-session->group, SIGKILL);
        reap_process_group(session->group, STOP_MS);
        session->group = -1;
    }
    // A killed sway leaves its XWayland's socket and lock behind.
    if (session->x_display.size() > 1) {
        // ":1" gives "1", and so /tmp/.X11-unix/X1 and /tmp/.X1-lock.
        const std::string number = session->x_display.substr(1);
        unlink(("/tmp/.X11-unix/X" + number).c_str());
        unlink(("/tmp/.X" + number + "-lock").c_str());
        session->x_display.clear();
    }
    if (!session->directory.empty())
        run_command("rm -rf " + shell_quoted(session->directory));
    session->directory.clear();
}

// To be read before stop_sway, which removes the log with its directory.
std::string sway_log(const sway_session &session)
{
    return session.failure + "\n" + file_bytes(session.directory + "/sway.log");
}

// An entry without '=' asks for the variable to be removed. libwayland takes an absolute
// WAYLAND_DISPLAY as it stands, without XDG_RUNTIME_DIR, which is what lets clients have a runtime
// directory other than sway's.
std::vector<std::string> sway_client_environment(const sway_session &session)
{
    return {"XDG_RUNTIME_DIR=" + session.client_runtime_dir,
            "WAYLAND_DISPLAY=" + session.runtime_dir + "/" + session.wayland_display,
            "SWAYSOCK=" + session.ipc_socket, session.x_display.empty() ? "DISPLAY" : "DISPLAY=" + session.x_display};
}

x_server xwayland_server(const sway_session &session)
{
    x_server server;
    server.display = session.x_display;
    // ":12" gives 12; -1 stands for a session without XWayland.
    server.number = session.x_display.size() > 1 ? std::atoi(session.x_display.c_str() + 1) : -1;
    server.runtime_dir = session.client_runtime_dir;
    return server;
}

// Puts the client environment before the command as `export` and `unset` statements. Each entry is
// split at its first '=', so a value may hold others, and is quoted for the shell. The statements
// end in ';', so the exit code is the command's own.
int run_in_session(const sway_session &session, const std::string &command, std::string *output)
{
    std::string exports;
    for (const std::string &entry : sway_client_environment(session)) {
        const std::size_t equals = entry.find('=');
        exports += equals == std::string::npos
                       ? "unset " + entry + "; "
                       : "export " + entry.substr(0, equals) + "=" + shell_quoted(entry.substr(equals + 1)) + "; ";
    }
    return run_command(exports + command, output);
}

// Both the exit code and the JSON reply must be good; one failed part of a compound command makes
// the whole false. The "--" keeps a command that begins with '-' from being read as an option.
bool swaymsg(const sway_session &session, const std::string &command)
{
    std::string answer;
    const int code = run_in_session(session, "swaymsg -r -- " + shell_quoted(command) + " 2>&1", &answer);
    return code == 0 && answer.find("\"success\": false") == std::string::npos;
}

bool output_screenshot(const sway_session &session, const std::string &output, rgb_image *image)
{
    char path[] = "/tmp/sorvane-e2e-grim-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        return false;
    // mkstemp serves to reserve a name; grim writes to it by path, and the file is removed whether
    // or not the picture was taken.
    close(file);
    const bool taken =
        run_in_session(session, "grim -t ppm -o " + shell_quoted(output) + " " + path + " 2>/dev/null") == 0 &&
        parse_ppm(file_bytes(path), image);
    unlink(path);
    return taken;
}

bool type_key(const sway_session &session, const std::string &key, int hold_ms)
{
    return run_in_session(session, "wtype -s " + std::to_string(hold_ms) + " " + shell_quoted(key)) == 0;
}

// In layout units, across all outputs: x = 1920 is the first column of the second output when the
// first is 1920 wide at scale 1.
bool set_pointer(const sway_session &session, int x, int y)
{
    return swaymsg(session, "seat - cursor set " + std::to_string(x) + " " + std::to_string(y));
}

bool move_pointer(const sway_session &session, int dx, int dy)
{
    return swaymsg(session, "seat - cursor move " + std::to_string(dx) + " " + std::to_string(dy));
}

bool click_button(const sway_session &session, const std::string &button)
{
    // If the press is refused, no release is sent.
    return swaymsg(session, "seat - cursor press " + button) && swaymsg(session, "seat - cursor release " + button);
}

// Finds the new output's name by comparing the lists before and after. On false *name is left as
// it was.
bool add_output(const sway_session &session, std::string *name)
{
    const std::vector<std::string> before = output_names(outputs_json(session));
    if (!swaymsg(session, "create_output"))
        return false;
    for (const std::string &after : output_names(outputs_json(session)))
        if (std::find(before.begin(), before.end(), after) == before.end()) {
            *name = after;
            return true;
        }
    return false;
}

bool set_output_mode(const sway_session &session, const std::string &output, int width, int height, int scale)
{
    return swaymsg(session, "output " + output + " mode " + std::to_string(width) + "x" + std::to_string(height) +
                                " scale " + std::to_string(scale));
}

bool disable_output(const sway_session &session, const std::string &output)
{
    return swaymsg(session, "output " + output + " disable");
}

bool output_active(const sway_session &session, const std::string &output)
{
    const std::string json = outputs_json(session);
    // The closing quote keeps HEADLESS-1 from matching HEADLESS-10.
    const std::size_t at = json.find("\"name\": \"" + output + "\"");
    if (at == std::string::npos)
        return false;
    // The output's own object: up to the next output's name.
    const std::size_t next = json.find("\"name\": \"", at + 1);
    // Relies on "active" coming after "name" within an object. If this output is off and the next
    // is on, the match found is the next one's and lies beyond `next`, so the answer is false.
    const std::size_t active = json.find("\"active\": true", at);
    return active != std::string::npos && (next == std::string::npos || active < next);
}
