// The Windows directory, which Windows names in WINDIR for every process and
// where the saver looks for its font. On Linux nobody sets it, so the start-up
// names Sorvane's own data directory instead.
#ifndef SORVANE_PLATFORM_WINDOWS_DIRECTORY_H
#define SORVANE_PLATFORM_WINDOWS_DIRECTORY_H

// Sets WINDIR to Sorvane's data directory when it is not set: the build tree's
// font directory for the executable built there, else the data directory
// installed beside the executable's bin directory. A WINDIR that is set, even
// empty or naming a directory without the font, is left as it is.
void set_default_windows_directory(void);

#endif
