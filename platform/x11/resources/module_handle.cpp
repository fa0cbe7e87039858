#include <windows.h>

// The executable is the only module; any non-null value stands for it.
static char this_module;

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name)
{
    if (module_name != NULL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    return reinterpret_cast<HMODULE>(&this_module);
}
