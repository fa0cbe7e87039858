// Resources compiled into the executable. (Being built: none yet.)
#include <windows.h>

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    (void)module;
    (void)name;
    (void)type;
    return NULL;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource)
{
    (void)module;
    (void)resource;
    return NULL;
}

LPVOID WINAPI LockResource(HGLOBAL loaded)
{
    // On Windows too a loaded resource's handle serves as the address of its data, so it is handed
    // back unchanged, null included.
    return loaded;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource)
{
    (void)module;
    (void)resource;
    return 0;
}
