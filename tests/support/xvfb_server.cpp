#include "xvfb_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

bool start_xvfb(xvfb_server *server, const std::vector<std::string> &screens,
                const std::vector<std::string> &more_args)
{
    int ready_pipe[2];
    if (pipe(ready_pipe) != 0)
        return false;
    // -noreset: a server whose last client leaves would otherwise refuse
    // connections for a moment while it resets.
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready_pipe[1]), "-nolisten", "tcp",
                                     "-noreset"};
    for (std::size_t screen = 0; screen < screens.size(); screen++)
        args.insert(args.end(), {"-screen", std::to_string(screen), screens[screen]});
    args.insert(args.end(), more_args.begin(), more_args.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(ready_pipe[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(ready_pipe[1]);
    // Xvfb writes the display number it picked once it accepts connections.
    std::string number;
    struct pollfd waiting = {ready_pipe[0], POLLIN, 0};
    while (poll(&waiting, 1, 10000) > 0) {
        char c;
        if (read(ready_pipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(ready_pipe[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    server->pid = pid;
    server->display = ":" + number;
    return true;
}

// The server can take a SIGTERM just before it goes to sleep in poll(), and
// then sleeps on until its next timer, the screen saver's ten minutes: the
// signal is sent again until it has gone, and SIGKILL ends one that never goes.
void stop_xvfb(xvfb_server *server)
{
    if (server->pid > 0) {
        bool gone = false;
        for (int tries = 0; tries < 50 && !gone; tries++) {
            kill(server->pid, SIGTERM);
            for (int wait = 0; wait < 20 && !gone; wait++) {
                gone = waitpid(server->pid, nullptr, WNOHANG) == server->pid;
                if (!gone)
                    usleep(10000);
            }
        }
        if (!gone) {
            kill(server->pid, SIGKILL);
            waitpid(server->pid, nullptr, 0);
        }
    }
    server->pid = -1;
    if (server->number_held) {
        const std::string number = server->display.substr(1);
        unlink(("/tmp/.X11-unix/X" + number).c_str());
        unlink(("/tmp/.X" + number + "-lock").c_str());
        server->number_held = false;
    }
}

void kill_xvfb(xvfb_server *server)
{
    if (server->pid <= 0)
        return;
    // The lock file is read only by servers that start: while this one still
    // runs it can name us in its place, the way X writes it (ten digits).
    // It is read-only, so a copy takes its place.
    const std::string lock = "/tmp/.X" + server->display.substr(1) + "-lock";
    const std::string copy = lock + ".test-" + std::to_string(getpid());
    if (FILE *file = std::fopen(copy.c_str(), "w")) {
        std::fprintf(file, "%10d\n", static_cast<int>(getpid()));
        server->number_held = std::fclose(file) == 0 && rename(copy.c_str(), lock.c_str()) == 0;
        if (!server->number_held)
            unlink(copy.c_str());
    }
    kill(server->pid, SIGKILL);
    waitpid(server->pid, nullptr, 0);
    server->pid = -1;
}
