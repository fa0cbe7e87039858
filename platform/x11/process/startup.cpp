// The program's start-up: hands WinMain the arguments after the program's
// name, joined by single blanks, as the Windows start-up code would, and
// returns its result as the exit code.
#include <windows.h>

#include <string>

#include "../resources/allegro_icon.h"

int main(int argc, char **argv)
{
    std::string command_line;
    for (int index = 1; index < argc; index++) {
        if (index > 1)
            command_line += ' ';
        command_line += argv[index];
    }
    const int result = WinMain(GetModuleHandleA(NULL), NULL, command_line.data(), SW_SHOWNORMAL);
    // Allegro's window outlives WinMain only to be taken down at exit.
    forget_allegro_icon();
    return result;
}
