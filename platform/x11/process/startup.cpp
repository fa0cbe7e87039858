// The program's start-up: stands in for the system in naming the Windows
// directory, then hands WinMain the arguments after the program's name,
// joined by single blanks, as the Windows start-up code would, and returns
// its result as the exit code.
#include <windows.h>

#include <string>

#include "windows_directory.h"

int main(int argc, char **argv)
{
    set_default_windows_directory();
    std::string command_line;
    for (int index = 1; index < argc; index++) {
        if (index > 1)
            command_line += ' ';
        command_line += argv[index];
    }
    return WinMain(GetModuleHandleA(NULL), NULL, command_line.data(), SW_SHOWNORMAL);
}
