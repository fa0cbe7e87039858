/*
 * Starts and ends the X servers and programs of the end-to-end tests, and reads back what they
 * did: exit status, output and pictures of the screen. A server brings a display name and a
 * runtime directory, and start_program_in hands both to the programs started on it, so these share
 * per-user state. A program_run holds the pid and the output file; reaping the process sets the
 * pid to -1, which the other functions take as nothing to wait for or signal. Screenshots pass
 * from take_screenshot through parse_ppm into an rgb_image, whose pixels the checks and counts
 * read through pixel_at.
 */
#include "e2e_support.h"

#include "xvfb_server.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Each test starts its own display server. A desktop session's own, where a
// developer runs the tests, must not reach the saver: in a Wayland session
// the full-screen run would leave the test's X server for the desktop.
static const bool desktop_session_left_out = [] {
    // This initialiser runs before main, so programs the tests fork later inherit an environment
    // without these variables.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("WAYLAND_SOCKET");
    unsetenv("SORVANE_DISPLAY");
    return true;
}();

void sleep_ms(int milliseconds)
{
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep leaves the remaining time in pause, so the
    // loop sleeps only the rest.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

std::string sorvane_path(void)
{
    return SORVANE_EXECUTABLE;
}

std::string default_windir(void)
{
    return SORVANE_WINDIR;
}

// A directory of the test's own for per-user state (the single-instance
// lock), so that tests running side by side do not see each other's savers.
static std::string make_runtime_directory(void)
{
    char path[] = "/tmp/sorvane-e2e-runtime-XXXXXX";
    return mkdtemp(path) != nullptr ? std::string(path) : std::string();
}

static void remove_runtime_directory(std::string *path)
{
    if (!path->empty())
        std::system(("rm -rf '" + *path + "'").c_str());
    path->clear();
}

bool start_x_server(x_server *server, const std::string &geometry, const std::vector<std::string> &more_args)
{
    xvfb_server xvfb;
    if (!start_xvfb(&xvfb, {geometry}, more_args))
        return false;
    // Copied before the runtime directory is made, so that stop_x_server can still end the server
    // if that step fails.
    server->pid = xvfb.pid;
    server->display = xvfb.display;
    // Skips the colon: ":7" gives 7.
    server->number = std::atoi(xvfb.display.c_str() + 1);
    server->runtime_dir = make_runtime_directory();
    return !server->runtime_dir.empty();
}

// Gives the xvfb functions a copy to work on. What they change in it does not reach the x_server,
// so the callers below write the fields back themselves.
static xvfb_server as_xvfb(const x_server &server)
{
    xvfb_server xvfb;
    xvfb.pid = server.pid;
    xvfb.display = server.display;
    xvfb.number_held = server.number_held;
    return xvfb;
}

void stop_x_server(x_server *server)
{
    xvfb_server xvfb = as_xvfb(*server);
    stop_xvfb(&xvfb);
    server->pid = -1;
    server->number_held = false;
    remove_runtime_directory(&server->runtime_dir);
}

// Leaves the runtime directory in place and keeps number_held, so stop_x_server is still to be
// called afterwards.
void kill_x_server(x_server *server)
{
    xvfb_server xvfb = as_xvfb(*server);
    kill_xvfb(&xvfb);
    server->pid = -1;
    server->number_held = xvfb.number_held;
}

// "xrandr --setmonitor" for a monitor of that area at 96 dots an inch.
static std::string set_monitor_command(int index, const screen_rect &area, const char *output)
{
    // Sizes are pixels/millimetres. At 25.4 mm an inch, width * 254 / 960 is width * 25.4 / 96 in
    // whole numbers, rounded down: 1920x1080 gives 1920/508x1080/285.
    const std::string size = std::to_string(area.width) + "/" + std::to_string(area.width * 254 / 960) + "x" +
                             std::to_string(area.height) + "/" + std::to_string(area.height * 254 / 960);
    return "xrandr --setmonitor m" + std::to_string(index) + " " + size + "+" + std::to_string(area.left) + "+" +
           std::to_string(area.top) + " " + output;
}

bool set_monitors(const x_server &server, const std::vector<screen_rect> &monitors)
{
    std::string command;
    // Only the first monitor is tied to the output called screen; "none" is xrandr's word for a
    // monitor without an output. Joined by &&, the commands stop at the first that fails.
    for (std::size_t index = 0; index < monitors.size(); index++)
        command += std::string(index == 0 ? "" : " && ") +
                   set_monitor_command(static_cast<int>(index), monitors[index], index == 0 ? "screen" : "none");
    return run_on_display(server, command + " >/dev/null") == 0;
}

bool split_into_monitors(const x_server &server, int count, int width, int height)
{
    std::vector<screen_rect> monitors;
    // Side by side from the left edge: three of width 640 start at 0, 640 and 1280.
    for (int index = 0; index < count; index++)
        monitors.push_back({width * index, 0, width, height});
    return set_monitors(server, monitors);
}

// The index becomes the monitor's name, m<index>, and remove_monitor finds it by the same index.
// set_monitors has used the names from m0 up.
bool add_monitor(const x_server &server, int index, const screen_rect &area)
{
    return run_on_display(server, set_monitor_command(index, area, "none") + " >/dev/null") == 0;
}

bool remove_monitor(const x_server &server, int index)
{
    return run_on_display(server, "xrandr --delmonitor m" + std::to_string(index) + " >/dev/null") == 0;
}

// Called in the forked child, so the test's own environment stays as it was. The entries are
// applied last and can therefore override DISPLAY and XDG_RUNTIME_DIR.
static void apply_environment(const x_server *server, const std::string &runtime_dir,
                              const std::vector<std::string> &environment)
{
    if (server != nullptr)
        setenv("DISPLAY", server->display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    for (const std::string &entry : environment) {
        // Split at the first equals sign, so "A=b=c" sets A to "b=c"; an entry without one removes
        // that variable.
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            unsetenv(entry.c_str());
        else
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

bool start_program(program_run *run, const x_server *server, const std::string &path,
                   const std::vector<std::string> &args, const std::vector<std::string> &environment)
{
    return start_program_in(run, server, std::string(), path, args, environment);
}

bool start_program_in(program_run *run, const x_server *server, const std::string &directory,
                      const std::string &path, const std::vector<std::string> &args,
                      const std::vector<std::string> &environment)
{
    // Without a server the run owns its runtime directory and end_program removes it; otherwise
    // the directory is the server's and goes with stop_x_server.
    if (server == nullptr)
        run->runtime_dir = make_runtime_directory();
    const std::string runtime_dir = server != nullptr ? server->runtime_dir : run->runtime_dir;
    char output_template[] = "/tmp/sorvane-e2e-output-XXXXXX";
    // Output goes to a file, not a pipe, so the program cannot block on a full pipe and
    // program_output can read it while the program runs.
    const int output = mkstemp(output_template);
    if (output < 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(output);
        unlink(output_template);
        return false;
    }
    if (pid == 0) {
        apply_environment(server, runtime_dir, environment);
        // The parent reports success as soon as the fork is made, so a failed chdir or execv shows
        // only as exit code 126 or 127.
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(126);
        dup2(output, 1);
        dup2(output, 2);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(path.c_str()));
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, and a relative path is looked up from the directory just
        // entered.
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(output);
    run->pid = pid;
    run->output_path = output_template;
    return true;
}

bool wait_for_status(program_run *run, int timeout_ms, int *status)
{
    if (run->pid <= 0)
        return false;
    // With WNOHANG waitpid gives 0 while the program runs, which keeps the wait going.
    const bool ended = wait_until([&] { return waitpid(run->pid, status, WNOHANG) == run->pid; }, timeout_ms);
    if (!ended)
        return false;
    // Once reaped, the pid may be given to another process, so it must not be waited for or
    // signalled again.
    run->pid = -1;
    return true;
}

// An end by a signal is reported the way a shell does, as 128 plus its number: SIGKILL (9) gives
// 137. After a false return the exit code is left untouched.
bool wait_for_exit(program_run *run, int timeout_ms, int *exit_code)
{
    int status = 0;
    if (!wait_for_status(run, timeout_ms, &status))
        return false;
    *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// Asked without reaping the process, so that its exit status is still there
// for wait_for_status after an ending was seen here.
bool still_running(const program_run *run)
{
    if (run->pid <= 0)
        return false;
    // Zeroed because waitid also returns 0 when the child has not ended yet; si_pid then stays 0,
    // which is how the two cases are told apart.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(run->pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

std::string program_directory(const program_run *run)
{
    if (run->pid <= 0)
        return std::string();
    char path[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(run->pid) + "/cwd";
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

void send_signal(const program_run *run, int signal_number)
{
    // A pid of -1 would make kill signal every process the test is allowed to signal.
    if (run->pid > 0)
        kill(run->pid, signal_number);
}

void end_program(program_run *run)
{
    if (run->pid > 0) {
        // SIGKILL cannot be caught or ignored, so the waitpid without a time limit is not held up
        // by a program that refuses to end.
        kill(run->pid, SIGKILL);
        waitpid(run->pid, nullptr, 0);
        run->pid = -1;
    }
    // The output is gone after this, so program_output has to be called before. A second
    // end_program finds nothing left to do.
    if (!run->output_path.empty())
        unlink(run->output_path.c_str());
    run->output_path.clear();
    remove_runtime_directory(&run->runtime_dir);
}

std::string program_output(const program_run *run)
{
    std::ifstream file(run->output_path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> graphics_mode_requests(const std::string &output)
{
    std::vector<std::string> requests;
    const std::string mark = "set_gfx_mode ";
    for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        // Takes the text from the mark to the end of the line. With the 13-character mark at 0 and
        // the newline at 20, that is 7 characters. If there is no newline, substr stops at the end
        // of the output.
        std::string request = output.substr(at + mark.size(), output.find('\n', at) - at - mark.size());
        if (!request.empty() && request.back() == '\r')  // written by a Windows program
            request.pop_back();
        requests.push_back(request);
    }
    return requests;
}

// The SigCgt line of /proc/<pid>/status: the signals with a handler, one
// bit each, signal 1 in the lowest.
static bool handles_signal(pid_t pid, int signal_number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) {
            // The mask is hexadecimal. SIGTERM, number 15, is bit 14, so it is caught when 0x4000
            // is set.
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (signal_number - 1) & 1) != 0;
        }
    return false;
}

bool wait_for_signal_handler(const program_run *run, int signal_number, int timeout_ms)
{
    // Polled closely: the moment matters to the tests that wait for it.
    for (int waited_us = 0; waited_us <= timeout_ms * 1000; waited_us += 200) {
        if (handles_signal(run->pid, signal_number))
            return true;
        // Checked after the handler, so a program that has ended stops the wait early.
        if (!still_running(run))
            return false;
        // Only these pauses count towards the limit, not the reading of /proc, so the real wait
        // can be somewhat longer than timeout_ms.
        usleep(200);
    }
    return false;
}

bool saver_lock_is_free(const std::string &runtime_dir)
{
    const std::string path = runtime_dir + "/Sorvane%20-%20v0.1%20Screensaver.lock";
    // Opened without O_CREAT, so asking does not create the lock file. A missing file means that
    // nobody holds the lock; other failures to open it count as not free.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    // LOCK_NB makes a held lock fail at once instead of waiting. Closing the descriptor gives up a
    // lock obtained here, so the check does not keep a saver from starting.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

static std::string with_display(const x_server &server, const std::string &command)
{
    // Exported as a command of its own, so that it holds for the whole line; an assignment in
    // front of the command would reach only the first part of "a && b".
    return "export DISPLAY=" + server.display + "; " + command;
}

int run_on_display(const x_server &server, const std::string &command)
{
    const int status = std::system(with_display(server, command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string output_on_display(const x_server &server, const std::string &command)
{
    std::string text;
    run_command(with_display(server, command), &text);
    return text;
}

bool session_processes_left(pid_t group)
{
    // Ended children are reaped first, because a process that has not been reaped still counts as
    // a member of the group. Signal 0 then sends nothing and only asks whether a member is left.
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    return kill(-group, 0) == 0;
}

// Does not report a timeout. stop_compositor goes on to SIGKILL in either case and calls this
// again.
void reap_process_group(pid_t group, int timeout_ms)
{
    wait_until([&] { return !session_processes_left(group); }, timeout_ms);
}

int run_command(const std::string &command, std::string *output)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t count;
    // Read to the end before pclose, which waits for the command: one blocked on a full pipe would
    // not finish. A background process that keeps the pipe open holds up this loop as well.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, count);
    const int status = pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (output != nullptr)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shell_quoted(const std::string &text)
{
    // The text must not contain a single quote, which would end the quoting; spaces and $ pass
    // through unchanged.
    return "'" + text + "'";
}

std::string file_bytes(const std::string &path)
{
    // A file that cannot be opened gives an empty string, which launch_compositor relies on while
    // it polls for the bus address.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string wine_loader_for(const std::string &executable)
{
    const std::string bytes = file_bytes(executable);
    if (bytes.size() < 0x40)
        return "";
    // The offset of the PE header, low byte first: bytes 80 00 (hex) give 0x80. The casts keep
    // bytes from 0x80 up from turning negative.
    const unsigned pe = static_cast<unsigned char>(bytes[0x3C]) | static_cast<unsigned char>(bytes[0x3D]) << 8;
    // pe + 6 covers the four-byte signature and the two machine bytes read next. The length 4 is
    // given because a plain literal would end at its first zero byte.
    if (bytes.size() < pe + 6 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return "";
    const unsigned machine = static_cast<unsigned char>(bytes[pe + 4]) | static_cast<unsigned char>(bytes[pe + 5]) << 8;
    // 0x14C is 32-bit x86 and 0x8664 is x86-64; other machines get no loader.
    return machine == 0x14C ? "/usr/lib/wine/wine" : machine == 0x8664 ? "/usr/lib/wine/wine64" : "";
}

bool wine_loader_runs(const std::string &loader)
{
    return run_command(shell_quoted(loader) + " --version >/dev/null 2>&1") == 0;
}

bool parse_ppm(const std::string &data, rgb_image *image)
{
    std::istringstream in(data);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255)
        return false;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more, as >>
    // would, could swallow pixel bytes that look like whitespace.
    in.get();
    // Three bytes a pixel, as a maxval of 255 means one byte a channel: 640x480 takes 921600
    // bytes. Data beyond that is ignored.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (data.size() < start + size)
        return false;
    image->width = width;
    image->height = height;
    image->pixels.assign(data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(start + size));
    return true;
}

bool take_screenshot(const x_server &server, rgb_image *image, const std::string &window)
{
    // Error messages are dropped to keep them out of the image data. If import prints nothing,
    // parse_ppm finds no P6 and the screenshot fails.
    const std::string ppm =
        output_on_display(server, "import -silent -window " + window + " -depth 8 ppm:- 2>/dev/null");
    return parse_ppm(ppm, image);
}

bool save_screenshot(const x_server &server, const std::string &png_path, const std::string &window)
{
    return run_on_display(server, "import -silent -window " + window + " '" + png_path + "' 2>/dev/null") == 0;
}

rgb pixel_at(const rgb_image &image, int x, int y)
{
    // No real pixel has negative channels, so a caller can tell a place outside the image from
    // black.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return {-1, -1, -1};
    // Rows follow one another from the top: in an image 640 wide, (2, 1) starts at (640 + 2) * 3 =
    // 1926.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) * 3;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

bool all_of_colour(const rgb_image &image, rgb colour)
{
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            const rgb pixel = pixel_at(image, x, y);
            if (pixel.red != colour.red || pixel.green != colour.green || pixel.blue != colour.blue)
                return false;
        }
    return true;
}

static bool green_shade(rgb colour)
{
    // Ties count as green, so greys and white pass as well.
    return colour.green >= colour.red && colour.green >= colour.blue;
}

rain_census count_rain(const rgb_image &image, int left, int top, int width, int height)
{
    // The area should lie within the image, since the -1 values of pixel_at are not black and
    // would be counted as lit.
    rain_census census;
    for (int y = top; y < top + height; y++)
        for (int x = left; x < left + width; x++) {
            const rgb colour = pixel_at(image, x, y);
            if (colour.red == 0 && colour.green == 0 && colour.blue == 0)
                continue;
            census.lit++;
            if (!green_shade(colour))
                census.off_ramp++;
            // Wants some red and blue besides strong green: (60, 220, 120) counts, while pure
            // green (0, 255, 0) is only lit.
            if (colour.green >= 200 && colour.red >= 50 && colour.blue >= 100)
                census.brightest++;
        }
    return census;
}

notice_census count_notice(const rgb_image &image, int left, int top, int width, int height)
{
    notice_census census;
    for (int y = top; y < top + height; y++)
        for (int x = left; x < left + width; x++) {
            const rgb colour = pixel_at(image, x, y);
            // Only pure red widens the box, so its edges mean something only when red is above 0.
            // They are inclusive: the width is right - left + 1.
            if (colour.red == 255 && colour.green == 0 && colour.blue == 0) {
                census.red++;
                census.left = std::min(census.left, x);
                census.right = std::max(census.right, x);
                census.top = std::min(census.top, y);
                census.bottom = std::max(census.bottom, y);
            } else if (colour.red != 0 || colour.green != 0 || colour.blue != 0) {
                census.other++;
            }
        }
    return census;
}

int events_received(const program_run &run, const std::string &interface, const std::string &event)
{
    const std::string output = program_output(&run);
    int count = 0;
    for (std::size_t at = output.find(interface + "@"); at != std::string::npos;
         at = output.find(interface + "@", at + 1)) {
        const std::size_t dot = output.find_first_not_of("0123456789", at + interface.size() + 1);
        if (dot != std::string::npos && output.compare(dot, event.size() + 2, "." + event + "(") == 0)
            count++;
    }
    return count;
}
