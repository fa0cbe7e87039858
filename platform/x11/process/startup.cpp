// The program's start-up: hands WinMain the arguments after the program's
// name, joined by single blanks, as the Windows start-up code would, and
// returns its result as the exit code. Our code reports the memory it cannot
// have where it can go on; anywhere else the run ends here with a message.
#include <windows.h>

#include <cstdio>
#include <new>
#include <string>

#include "x_display.h"

int main(int argc, char **argv)
{
    catch_lost_display();
    try {
        std::string command_line;
        for (int index = 1; index < argc; index++) {
            if (index > 1)
                command_line += ' ';
            command_line += argv[index];
        }
        return WinMain(GetModuleHandleA(NULL), NULL, command_line.data(), SW_SHOWNORMAL);
    } catch (const std::bad_alloc &) {
        std::fputs("sorvane: not enough memory\n", stderr);
        return 255;
    }
}
