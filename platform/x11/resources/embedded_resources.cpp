// The resources compiled into the executable (resources/sorvane.rc), found
// as Win32 finds a module's resources. A resource handle points at its
// entry in the embedded file; a loaded resource is a pointer to its data.
#include <windows.h>

#include <cstdint>

#include "resource_blob.h"
#include "resource_file.h"

static bool is_this_module(HMODULE module)
{
    return module == NULL || module == GetModuleHandleA(NULL);
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (!is_this_module(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    resource_entry entry{};
    switch (find_resource_entry(sorvane_resource_data, sorvane_resource_size, type, name, &entry)) {
    case RESOURCE_FOUND:
        return reinterpret_cast<HRSRC>(const_cast<unsigned char *>(sorvane_resource_data + entry.offset));
    case RESOURCE_TYPE_MISSING:
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        break;
    case RESOURCE_NAME_MISSING:
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        break;
    case RESOURCE_BAD_QUERY:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    case RESOURCE_BAD_FILE:
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        break;
    }
    return NULL;
}

// The entry a handle from FindResourceA stands for; false for any other value.
static bool entry_of(HMODULE module, HRSRC resource, resource_entry *entry)
{
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(sorvane_resource_data);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(resource);
    if (is_this_module(module) && at >= start && at - start < sorvane_resource_size &&
        resource_entry_at(sorvane_resource_data, sorvane_resource_size, at - start, entry))
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource)
{
    resource_entry entry{};
    if (!entry_of(module, resource, &entry))
        return NULL;
    // Read-only, as a module's resources are.
    return const_cast<unsigned char *>(entry.data);
}

LPVOID WINAPI LockResource(HGLOBAL loaded)
{
    return loaded;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource)
{
    resource_entry entry{};
    if (!entry_of(module, resource, &entry))
        return 0;
    return entry.data_size;
}
