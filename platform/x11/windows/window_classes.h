// Window classes registered with RegisterClassA, in a fixed table.
#ifndef SORVANE_PLATFORM_WINDOW_CLASSES_H
#define SORVANE_PLATFORM_WINDOW_CLASSES_H

#include <windows.h>

#define MAX_WINDOW_CLASSES 8
#define MAX_CLASS_NAME 256

struct window_class {
    ATOM atom;  // 0 while the slot is free
    char name[MAX_CLASS_NAME];
    WNDCLASSA fields;  // lpszClassName points at name; no menu name is kept
};

// The class of that name, matched as Win32 matches class names (without
// regard to case), or null.
const window_class *find_window_class(LPCSTR name);

#endif
