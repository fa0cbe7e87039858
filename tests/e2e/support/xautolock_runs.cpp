#include "xautolock_runs.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long one xautolock may take to start the saver, asked again and again,
// and how many are tried.
const int WATCHER_LIMIT_MS = 10000;
const int WATCHERS = 3;

std::string work_file(const xautolock_run &run, const char *name)
{
    return file_bytes(run.work_dir + "/" + name);
}

}  // namespace

bool prepare_xautolock(xautolock_run *run, const std::string &saver, const std::string &arguments)
{
    char work[] = "/tmp/sorvane-e2e-xautolock-XXXXXX";
    if (mkdtemp(work) == nullptr)
        return false;
    run->work_dir = work;
    const std::string locker = run->work_dir + "/locker";
    FILE *script = std::fopen(locker.c_str(), "w");
    if (script == nullptr)
        return false;
    std::fprintf(script,
                 "#!/bin/sh\n"
                 "cd %s || exit 1\n"
                 "%s %s 2>>errors &\n"
                 "echo $! >pid.new && mv pid.new pid\n"
                 "wait $!\n"
                 "echo $? >exit.new && mv exit.new exit\n",
                 shell_quoted(run->work_dir).c_str(), shell_quoted(saver).c_str(), arguments.c_str());
    std::fclose(script);
    return chmod(locker.c_str(), 0755) == 0;
}

::testing::AssertionResult start_by_xautolock(xautolock_run *run, const x_server &server,
                                              const std::vector<std::string> &environment)
{
    // Once its locker has ended, xautolock may wait for some seconds of the
    // person's activity before it takes a request to lock again: a new one
    // for each start answers the first request. On a busy machine a new one
    // now and then lets every request go by, so after a while without a
    // start it is replaced by another.
    for (int watcher = 0; watcher < WATCHERS; watcher++) {
        end_program(&run->watcher);
        run_command("rm -f " + shell_quoted(run->work_dir + "/pid") + " " + shell_quoted(run->work_dir + "/exit"));
        if (!start_program(&run->watcher, &server, "/usr/bin/xautolock",
                           {"-time", "60", "-locker", run->work_dir + "/locker", "-nocloseout", "-nocloseerr"},
                           environment))
            return ::testing::AssertionFailure() << "cannot start xautolock";
        // It looks at its messages once a second, and now and then lets a
        // request go by: it is asked again every two seconds.
        sleep_ms(1000);
        for (int waited = 0; waited < WATCHER_LIMIT_MS; waited += 2000) {
            if (run_on_display(server, "xautolock -locknow") != 0)
                return ::testing::AssertionFailure() << "xautolock -locknow failed";
            if (wait_until([&] { return !work_file(*run, "pid").empty(); }, 2000))
                return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "xautolock did not start the saver";
}

bool xautolock_saver_running(const xautolock_run &run)
{
    return work_file(run, "exit").empty();
}

int xautolock_saver_exit_code(const xautolock_run &run, int timeout_ms)
{
    if (wait_until([&] { return !work_file(run, "exit").empty(); }, timeout_ms))
        return std::atoi(work_file(run, "exit").c_str());
    return -1000;
}

void end_xautolock_run(xautolock_run *run)
{
    const std::string pid = work_file(*run, "pid");
    if (!pid.empty() && work_file(*run, "exit").empty())
        kill(std::atoi(pid.c_str()), SIGKILL);
    end_program(&run->watcher);
    if (!run->work_dir.empty())
        run_command("rm -rf " + shell_quoted(run->work_dir));
    run->work_dir.clear();
}
