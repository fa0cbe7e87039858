// Message boxes and modal dialogs. (Being built: for now text goes to
// standard error and dialogs cannot be shown.)
#include <windows.h>

#include <cstdio>

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    (void)owner;
    (void)type;
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Error", text != nullptr ? text : "");
    return IDOK;
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC dialog_proc,
                               LPARAM init_param)
{
    (void)instance;
    (void)template_name;
    (void)owner;
    (void)dialog_proc;
    (void)init_param;
    return -1;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result)
{
    (void)dialog;
    (void)result;
    return FALSE;
}
