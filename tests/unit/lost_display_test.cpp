// Two threads meet the lost X connection at once, each on a connection of its
// own (as ours and Allegro's may be). The first to get there says so and ends
// the process with 255; the second must wait for that end. Returned into
// Xlib, it would exit(1) and run the exit handlers while the first is still
// reporting.
//
// The report is held up: standard error is a full pipe that the test drains
// only once one thread is blocked writing the report and the other waits in
// the handler, so the second thread always gets there first.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x_display.h"
#include "xvfb_server.h"

namespace {

const int WAIT_MS = 10000;
// pause() is a system call of its own where there is one.
#ifdef SYS_pause
const long PAUSE_CALL = SYS_pause;
#else
const long PAUSE_CALL = SYS_ppoll;
#endif

// Fills the pipe behind `fd` to the brim, leaving it blocking.
void fill_pipe(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::vector<char> filler(4096, '.');
    while (write(fd, filler.data(), filler.size()) > 0 || errno == EINTR) {
    }
    fcntl(fd, F_SETFL, flags);
}

// In the child: two threads, each making round trips on its own connection
// until the server goes.
[[noreturn]] void run_two_connections(int ready_fd)
{
    XInitThreads();
    catch_lost_display();
    Display *ours = x_open_display();
    Display *other = XOpenDisplay(nullptr);
    if (ours == nullptr || other == nullptr)
        _exit(100);
    std::thread second([other] {
        for (;;)
            XSync(other, False);
    });
    const char ready = 'r';
    if (write(ready_fd, &ready, 1) != 1)
        _exit(101);
    for (;;)
        XSync(ours, False);
}

// The system calls the process's threads are blocked in.
std::vector<long> blocking_calls(pid_t pid)
{
    std::vector<long> calls;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *directory = opendir(tasks.c_str());
    if (directory == nullptr)
        return calls;
    while (const struct dirent *entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream syscall_file(tasks + "/" + entry->d_name + "/syscall");
        long number = -1;
        if (syscall_file >> number)
            calls.push_back(number);
    }
    closedir(directory);
    return calls;
}

bool has_call(const std::vector<long> &calls, long number)
{
    for (const long call : calls) {
        if (call == number)
            return true;
    }
    return false;
}

bool exited(pid_t pid, int *status)
{
    return waitpid(pid, status, WNOHANG) == pid;
}

TEST(LostDisplay, ASecondThreadThatMeetsTheLossWaitsForTheFirstToEndTheProcess)
{
    xvfb_server server;
    ASSERT_TRUE(start_xvfb(&server, {"64x64x16"}));
    int error_pipe[2], ready_pipe[2];
    ASSERT_EQ(pipe(error_pipe), 0);
    ASSERT_EQ(pipe(ready_pipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(error_pipe[0]);
        close(ready_pipe[0]);
        dup2(error_pipe[1], STDERR_FILENO);
        fill_pipe(STDERR_FILENO);
        setenv("DISPLAY", server.display.c_str(), 1);
        run_two_connections(ready_pipe[1]);
    }
    close(error_pipe[1]);
    close(ready_pipe[1]);
    char ready = 0;
    ASSERT_EQ(read(ready_pipe[0], &ready, 1), 1) << "the child could not connect";
    close(ready_pipe[0]);

    kill_xvfb(&server);

    // Either the process ends on its own, which it must not while its report
    // is held up, or one thread writes the report and the other waits.
    int status = 0;
    bool ended = false;
    bool both_there = false;
    for (int waited = 0; waited < WAIT_MS && !ended && !both_there; waited += 10) {
        usleep(10000);
        ended = exited(child, &status);
        const std::vector<long> calls = blocking_calls(child);
        both_there = has_call(calls, SYS_write) && has_call(calls, PAUSE_CALL);
    }
    EXPECT_FALSE(ended) << "ended before its report was written, "
                        << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status)));
    EXPECT_TRUE(ended || both_there) << "no thread reached the handler";
    if (!ended && !both_there)
        kill(child, SIGKILL);

    // Let the report through.
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = read(error_pipe[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(error_pipe[0]);
    if (!ended)
        waitpid(child, &status, 0);
    const std::string message = "sorvane: lost the connection to the X display\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
    const std::size_t report = output.find_first_not_of('.');
    EXPECT_EQ(report == std::string::npos ? "" : output.substr(report), message);
    stop_xvfb(&server);
}

}  // namespace
