#include "real_xorg.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The dummy driver switches a mode "on paper": the mode in force changes,
// its framebuffer does not. 640x480 is in the list, as on a real monitor.
const char CONFIG[] = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "AllowMouseOpenFail" "true"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1080" "640x480"
    EndSubSection
EndSection
)";

bool write_file(const std::string &path, const std::string &text)
{
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

// What Xorg said when it would not start: the line after "Fatal server
// error:", else the last lines of its log.
std::string start_failure(const real_xorg &xorg)
{
    const std::string said = file_bytes(xorg.directory + "/stderr");
    const std::string mark = "Fatal server error:\n";
    const std::size_t at = said.find(mark);
    if (at != std::string::npos) {
        std::string reason = said.substr(at + mark.size());
        reason = reason.substr(0, reason.find('\n'));
        return "Xorg: " + reason;
    }
    std::string tail;
    run_command("tail -n 5 " + shell_quoted(xorg.directory + "/Xorg.log") + " 2>/dev/null", &tail);
    return "Xorg did not start; its log ends: " + tail;
}

// Starts Xorg and reads the display number it picked; -1 if it did not come up.
pid_t launch(const real_xorg &xorg, std::string *number)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const std::string fd = std::to_string(ready[1]);
    const std::string config = xorg.directory + "/xorg.conf", config_dir = xorg.directory + "/xorg.conf.d",
                      log = xorg.directory + "/Xorg.log", errors = xorg.directory + "/stderr";
    const pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        return -1;
    }
    if (pid == 0) {
        close(ready[0]);
        const int devnull = open("/dev/null", O_RDWR);
        const int error_file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(error_file >= 0 ? error_file : devnull, 2);
        // Its own process group, so that a signal meant for the test's
        // terminal never reaches it.
        setpgid(0, 0);
        execlp("Xorg", "Xorg", "-displayfd", fd.c_str(), "-config", config.c_str(), "-configdir",
               config_dir.c_str(), "-logfile", log.c_str(), "-noreset", "-nolisten", "tcp", "-novtswitch",
               "-sharevts", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    struct pollfd waiting = {ready[0], POLLIN, 0};
    while (poll(&waiting, 1, 15000) > 0) {
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        *number += c;
    }
    close(ready[0]);
    if (number->empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

}  // namespace

bool start_real_xorg(real_xorg *xorg, std::string *why)
{
    char directory[] = "/tmp/sorvane-e2e-xorg-XXXXXX";
    char runtime[] = "/tmp/sorvane-e2e-runtime-XXXXXX";
    if (mkdtemp(directory) == nullptr || mkdtemp(runtime) == nullptr) {
        *why = "no directory for the server";
        return false;
    }
    xorg->directory = directory;
    xorg->server.runtime_dir = runtime;
    if (!write_file(xorg->directory + "/xorg.conf", CONFIG) || mkdir((xorg->directory + "/xorg.conf.d").c_str(), 0700) != 0) {
        *why = "cannot write the server's configuration";
        return false;
    }
    std::string number;
    const pid_t pid = launch(*xorg, &number);
    if (pid < 0) {
        *why = start_failure(*xorg);
        return false;
    }
    xorg->server.pid = pid;
    xorg->server.number = std::atoi(number.c_str());
    xorg->server.display = ":" + number;
    return true;
}

void stop_real_xorg(real_xorg *xorg)
{
    x_server &server = xorg->server;
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        if (!wait_until([&] { return waitpid(server.pid, nullptr, WNOHANG) == server.pid; }, 10000)) {
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
            // A server killed leaves its lock and socket behind (one that
            // ended by itself took them away, and the number may be another
            // server's by now).
            unlink(("/tmp/.X" + std::to_string(server.number) + "-lock").c_str());
            unlink(("/tmp/.X11-unix/X" + std::to_string(server.number)).c_str());
        }
    }
    server.pid = -1;
    server.number = -1;
    for (std::string *path : {&xorg->directory, &server.runtime_dir})
        if (!path->empty()) {
            run_command("rm -rf " + shell_quoted(*path));
            path->clear();
        }
}

bool add_right_monitor(const real_xorg &xorg)
{
    return run_on_display(xorg.server, "xrandr --addmode DUMMY1 1920x1080 && "
                                       "xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0") == 0;
}

std::string modes_in_force(const real_xorg &xorg)
{
    std::string vidmode, outputs;
    if (run_command("DISPLAY=" + xorg.server.display + " xvidtune -show", &vidmode) != 0 ||
        run_command("DISPLAY=" + xorg.server.display + " xrandr --current | grep -E '(connected|primary) [0-9]|\\*'", &outputs) != 0)
        return "";
    return "VidMode: " + vidmode + "\n" + outputs;
}

bool output_area_shown(const real_xorg &xorg, const std::string &output, screen_rect *area)
{
    // An output turned on by hand may be called disconnected once probed.
    const std::string line =
        output_on_display(xorg.server, "xrandr --current | grep -E '^" + output + " (dis)?connected'");
    const std::size_t at = line.find_first_of("0123456789", line.find("connected"));
    if (at == std::string::npos || std::sscanf(line.c_str() + at, "%dx%d+%d+%d", &area->width, &area->height,
                                               &area->left, &area->top) != 4)
        return false;
    // A VidMode switch shows a part of it from its top left corner, which
    // RandR does not tell: "name" clock hdisplay hstart hend htotal vdisplay ...
    int width = 0, height = 0;
    const std::string vidmode = output_on_display(xorg.server, "xvidtune -show");
    if (std::sscanf(vidmode.c_str(), "%*s %*f %d %*d %*d %*d %d", &width, &height) != 2)
        return false;
    area->width = std::min(area->width, width);
    area->height = std::min(area->height, height);
    return true;
}
