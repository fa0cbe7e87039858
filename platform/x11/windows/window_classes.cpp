/*
 * Keeps registered classes in a static table where a nonzero atom marks a slot as taken.
 * RegisterClassA fills the first free slot and find_window_class scans by name; slots are not
 * released here, so a returned pointer stays good.
 */
#include "window_classes.h"

#include <cstring>
#include <strings.h>

// Atoms of registered classes start here in Win32 as well.
#define FIRST_CLASS_ATOM 0xC000

static window_class classes[MAX_WINDOW_CLASSES];

const window_class *find_window_class(LPCSTR name)
{
    // An integer atom in place of a name is not a readable string, so it must not reach
    // strcasecmp.
    if (name == NULL || IS_INTRESOURCE(name))
        return nullptr;
    for (const window_class &entry : classes)
        if (entry.atom != 0 && strcasecmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class_fields)
{
    if (window_class_fields == NULL || window_class_fields->lpfnWndProc == NULL ||
        window_class_fields->lpszClassName == NULL || IS_INTRESOURCE(window_class_fields->lpszClassName) ||
        std::strlen(window_class_fields->lpszClassName) >= MAX_CLASS_NAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (find_window_class(window_class_fields->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    for (int index = 0; index < MAX_WINDOW_CLASSES; index++) {
        window_class &entry = classes[index];
        if (entry.atom != 0)
            continue;
        // The length check above leaves room for the terminating zero.
        std::strcpy(entry.name, window_class_fields->lpszClassName);
        entry.fields = *window_class_fields;
        entry.fields.lpszMenuName = NULL;
        // Points at the slot's own copy, so the caller's string need not outlive the call.
        entry.fields.lpszClassName = entry.name;
        entry.atom = static_cast<ATOM>(FIRST_CLASS_ATOM + index);
        return entry.atom;
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}
