/*
 * Runs a compositor under a session bus as another user, from making its directory to removing it.
 * The session struct carries the state between the calls: make_compositor_session fills in the
 * paths, launch_compositor uses them and records the process group and bus address,
 * run_as_compositor_user needs that address, and stop_compositor works from the group and the
 * directory. The address comes back through a file, which a shell inside the bus writes and the
 * test polls.
 */
#include "compositor_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "e2e_support.h"

namespace {

const int BUS_MS = 10000;
const int STOP_MS = 5000;
const char *const COMPOSITOR_USER = "65534";  // nobody: the compositor's session is not ours

std::string as_compositor_user(void)
{
    return std::string("setpriv --reuid=") + COMPOSITOR_USER + " --regid=" + COMPOSITOR_USER + " --clear-groups ";
}

}  // namespace

bool make_compositor_session(compositor_session *session, const std::string &name)
{
    std::string pattern = "/tmp/sorvane-e2e-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    session->directory = pattern;
    session->runtime_dir = session->directory + "/run";
    session->log_path = session->directory + "/compositor.log";
    const std::string owner = std::string(COMPOSITOR_USER) + ":" + COMPOSITOR_USER;
    // mkdtemp makes the directory 0700, so it is opened to 755 for the compositor's user to pass
    // through.
    return run_command("chmod 755 " + shell_quoted(session->directory) + " && mkdir -m 700 " +
                       shell_quoted(session->runtime_dir) + " && chown " + owner + " " +
                       shell_quoted(session->runtime_dir)) == 0;
}

bool launch_compositor(compositor_session *session, const std::string &command,
                       const std::vector<std::string> &environment)
{
    std::string settings = "PATH=/usr/bin:/bin XDG_RUNTIME_DIR=" + session->runtime_dir + " HOME=" + session->runtime_dir;
    for (const std::string &entry : environment)
        settings += " " + entry;
    // The address is written before exec puts the compositor in the shell's place. The single
    // quotes added below leave the variables for this inner shell to expand.
    const std::string inside_bus = "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus\"; exec " + command;
    const std::string line =
        as_compositor_user() + "env -i " + settings + " dbus-run-session -- sh -c " + shell_quoted(inside_bus);
    // Orphans of the session (the bus, the compositor) come back to the
    // test, which reaps them, rather than to an init that may not.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Makes the child leader of a new process group whose id is its pid, so that the pid can
        // be stored as the group.
        setsid();
        const int log = open(session->log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(log, 1);
        dup2(log, 2);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    session->group = pid;
    // A file not yet written reads as empty and the wait goes on. After a timeout the group is
    // still set, so stop_compositor can end it.
    return wait_until(
        [&] {
            const std::string address = file_bytes(session->runtime_dir + "/bus");
            session->bus_address = address.substr(0, address.find('\n'));
            return !session->bus_address.empty();
        },
        BUS_MS);
}

void stop_compositor(compositor_session *session)
{
    // A group of -1 must not get to kill: negated, it would be process 1.
    if (session->group > 0) {
        kill(-session->group, SIGTERM);
        if (!wait_until([&] { return waitpid(session->group, nullptr, WNOHANG) == session->group; }, STOP_MS)) {
            kill(-session->group, SIGKILL);
            waitpid(session->group, nullptr, 0);
        }
        // The bus and what the compositor started are in the group too, and
        // come back to the test to be reaped once the bus's launcher is gone.
        reap_process_group(session->group, STOP_MS / 5);
        // For members that outlasted SIGTERM.
        kill(-session->group, SIGKILL);
        reap_process_group(session->group, STOP_MS);
        session->group = -1;
    }
    if (!session->directory.empty())
        run_command("rm -rf " + shell_quoted(session->directory));
    session->directory.clear();
}

int run_as_compositor_user(const compositor_session &session, const std::string &command, std::string *output)
{
    return run_command(as_compositor_user() + "env DBUS_SESSION_BUS_ADDRESS=" + shell_quoted(session.bus_address) +
                           " " + command,
                       output);
}
