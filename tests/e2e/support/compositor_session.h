// A desktop compositor of the tests' own, run headless under a session bus of
// its own (dbus-run-session) as an unprivileged user (nobody) with a runtime
// directory of its own, as the compositors that take their remote input and
// screenshots over D-Bus need; and a teardown that leaves no process or file
// behind.
#ifndef SORVANE_E2E_COMPOSITOR_SESSION_H
#define SORVANE_E2E_COMPOSITOR_SESSION_H

#include <sys/types.h>

#include <string>
#include <vector>

struct compositor_session {
    pid_t group = -1;          // the process group: the bus, the compositor and what it starts
    std::string directory;     // the session's files, readable by the compositor's user; removed at the end
    std::string runtime_dir;   // its XDG_RUNTIME_DIR and HOME, 0700, the compositor user's
    std::string log_path;      // the compositor's standard output and error
    std::string bus_address;   // DBUS_SESSION_BUS_ADDRESS of the session
};

// Makes the session's directory (/tmp/sorvane-e2e-<name>-XXXXXX) and its
// runtime directory, before anything is started in it.
bool make_compositor_session(compositor_session *session, const std::string &name);
// Starts `command` (a shell command line, without single quotes) as the
// compositor's user with nothing of the test's environment but PATH, its
// runtime directory as XDG_RUNTIME_DIR and HOME, and the NAME=value entries
// of `environment`; waits until its session bus has an address.
bool launch_compositor(compositor_session *session, const std::string &command,
                       const std::vector<std::string> &environment = {});
// Ends the session's every process and removes its files.
void stop_compositor(compositor_session *session);

// Runs a shell command as the compositor's user, on the session's bus; its
// exit code, and what it printed as run_command gives it.
int run_as_compositor_user(const compositor_session &session, const std::string &command,
                           std::string *output = nullptr);

#endif
