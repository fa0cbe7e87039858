#include "windows_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The data directory of an executable in `executable_directory`. The build
// tree's executable is told apart by its directory, compared as a file so
// that links in either path do not matter; any other copy counts as
// installed, with its data where the install put it relative to bin/, which
// keeps the prefix chosen at install time.
static fs::path data_directory(const fs::path &executable_directory)
{
    std::error_code error;
    if (fs::equivalent(executable_directory, SORVANE_BUILD_EXECUTABLE_DIR, error))
        return SORVANE_BUILD_WINDIR;
    return (executable_directory / SORVANE_INSTALLED_DATA_FROM_BIN).lexically_normal();
}

void set_default_windows_directory(void)
{
    if (std::getenv("WINDIR") != nullptr)
        return;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // Without it the font is looked for in the working directory.
    if (error || !executable.has_parent_path())
        return;
    setenv("WINDIR", data_directory(executable.parent_path()).c_str(), 0);
}
