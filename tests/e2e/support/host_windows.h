// The tests' stand-in for a program that lends the saver a window (a
// preview's host, a screen-saver host): host_window.cpp, run on the test's
// server.
#ifndef SORVANE_HOST_WINDOWS_H
#define SORVANE_HOST_WINDOWS_H

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

std::string host_window_path(void);

// Opens a host window of the given size at the screen's top left corner;
// `variant`, when given, is host_window's: a visual's depth,
// "no-background" or "input-only". `id` receives its decimal id.
::testing::AssertionResult open_host(const x_server &server, int width, int height, program_run *host,
                                     std::string *id, const std::string &variant = "");

// Destroys the window, as a host does when it is done with it.
::testing::AssertionResult destroy_window(const x_server &server, const std::string &id);

// Moves the window to x, y of its parent, as a window manager does.
::testing::AssertionResult move_window(const x_server &server, const std::string &id, int x, int y);

#endif
