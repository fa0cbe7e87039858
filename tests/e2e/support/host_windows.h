// The tests' stand-in for a program that lends the saver a window (a
// preview's host, a screen-saver host): host_window.cpp, run on the test's
// server.
#ifndef SORVANE_HOST_WINDOWS_H
#define SORVANE_HOST_WINDOWS_H

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

std::string host_window_path(void);

// Opens a host window of the given size (and visual depth, when not 0);
// `id` receives its decimal id.
::testing::AssertionResult open_host(const x_server &server, int width, int height, program_run *host,
                                     std::string *id, int depth = 0);

// Destroys the window, as a host does when it is done with it.
::testing::AssertionResult destroy_window(const x_server &server, const std::string &id);

#endif
