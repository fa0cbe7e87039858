// The two questions a Linux user asks any program first, answered on
// standard output. Only the exact words, alone on the command line, count:
// everything else is the saver's own command line, which they leave as it is
// (WinMain would read "--help" as the letter '-', a letter of no mode).
#ifndef SORVANE_PLATFORM_HELP_AND_VERSION_H
#define SORVANE_PLATFORM_HELP_AND_VERSION_H

// True, after printing the answer, when the command line is "--help" or
// "--version" and nothing else.
bool answer_help_or_version(int argc, const char *const *argv);

#endif
