// The saver started as a real xautolock starts it, as the README suggests:
// xautolock runs its locker through the shell; the tests' locker starts the
// saver, notes its process id and, once it ends, its exit code.
#ifndef SORVANE_XAUTOLOCK_RUNS_H
#define SORVANE_XAUTOLOCK_RUNS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

struct xautolock_run {
    program_run watcher;   // xautolock
    std::string work_dir;  // the locker, and the saver's notes and errors
};

// Writes a locker that runs `saver` with `arguments` (words of the tests' own
// making); false when it cannot.
bool prepare_xautolock(xautolock_run *run, const std::string &saver, const std::string &arguments);

// Starts a new xautolock on the server with `environment` and asks it to lock
// until it has started the saver.
::testing::AssertionResult start_by_xautolock(xautolock_run *run, const x_server &server,
                                              const std::vector<std::string> &environment);

bool xautolock_saver_running(const xautolock_run &run);

// The saver's exit code once it has ended, or -1000 if it runs on.
int xautolock_saver_exit_code(const xautolock_run &run, int timeout_ms);

// Ends the saver if it still runs, and xautolock; removes the directory.
void end_xautolock_run(xautolock_run *run);

#endif
