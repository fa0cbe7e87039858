/*
 * Drives the host window program, both as a long-running process that owns a window and as short
 * commands that act on a window by its id. open_host obtains the id that destroy_window and
 * move_window take, and each reports failure as a test assertion.
 */
#include "host_windows.h"

namespace {

const int START_MS = 5000;  // how long the host may take to show its window

}  // namespace

std::string host_window_path(void)
{
    return SORVANE_HOST_WINDOW;
}

::testing::AssertionResult open_host(const x_server &server, int width, int height, program_run *host,
                                     std::string *id, const std::string &variant)
{
    std::vector<std::string> args = {std::to_string(width), std::to_string(height)};
    if (!variant.empty())
        args.push_back(variant);
    // The host is left running, even when a check below fails; ending it is the caller's part.
    if (!start_program(host, &server, host_window_path(), args))
        return ::testing::AssertionFailure() << "cannot start the host program";
    // The newline shows that the id has been written whole.
    const bool printed =
        wait_until([&] { return program_output(host).find('\n') != std::string::npos; }, START_MS);
    const std::string output = program_output(host);
    // Standard error lands in the same output, so an error message there also fails this
    // digits-only check.
    if (!printed || output.find_first_not_of("0123456789\n") != std::string::npos)
        return ::testing::AssertionFailure() << "the host did not give its id: " << output;
    *id = output.substr(0, output.find('\n'));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult destroy_window(const x_server &server, const std::string &id)
{
    if (run_on_display(server, "'" + host_window_path() + "' --destroy " + id) != 0)
        return ::testing::AssertionFailure() << "cannot destroy window " << id;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult move_window(const x_server &server, const std::string &id, int x, int y)
{
    if (run_on_display(server, "'" + host_window_path() + "' --move " + id + " " + std::to_string(x) + " " +
                                   std::to_string(y)) != 0)
        return ::testing::AssertionFailure() << "cannot move window " << id;
    return ::testing::AssertionSuccess();
}
