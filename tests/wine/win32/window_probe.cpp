// Looks at a Wine session from inside, for the tests: the windows on the
// desktop and what they say, and the resources of an executable as the
// Windows loader finds them. One line of output per item:
//   window_probe windows
//     window HWND OWNER X Y WIDTH HEIGHT CLASS<tab>TEXT        (visible, top level)
//     child HWND PARENT X Y WIDTH HEIGHT ID STYLE CLASS<tab>TEXT  (each descendant)
//   window_probe foreground
//     foreground HWND CLASS<tab>TEXT                            (0 and nothing when none)
//   window_probe desktop
//     HWND                                                      (the desktop window, GetDesktopWindow)
//   window_probe resources FILE
//     resource TYPE NAME LANGUAGE SIZE HEX                     (#N for a number)
//   window_probe string FILE NUMBER
//     the string as LoadStringA reads it
// Positions are on the screen; newlines in a text are written as \n.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static std::string one_line(const char *text)
{
    std::string line;
    for (const char *at = text; *at != 0; at++) {
        if (*at == '\n')
            line += "\\n";
        else if (*at != '\r')
            line += *at;
    }
    return line;
}

static unsigned long handle_number(HWND window)
{
    return static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window));
}

static BOOL CALLBACK print_child(HWND window, LPARAM)
{
    char class_name[128] = "";
    char text[1024] = "";
    GetClassNameA(window, class_name, sizeof class_name);
    GetWindowTextA(window, text, sizeof text);
    RECT box;
    GetWindowRect(window, &box);
    std::printf("child %lu %lu %ld %ld %ld %ld %d %08lx %s\t%s\n", handle_number(window),
                handle_number(GetParent(window)), box.left, box.top, box.right - box.left, box.bottom - box.top,
                GetDlgCtrlID(window), static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)), class_name,
                one_line(text).c_str());
    return TRUE;
}

static BOOL CALLBACK print_window(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    char class_name[128] = "";
    char text[1024] = "";
    GetClassNameA(window, class_name, sizeof class_name);
    GetWindowTextA(window, text, sizeof text);
    RECT box;
    GetWindowRect(window, &box);
    std::printf("window %lu %lu %ld %ld %ld %ld %s\t%s\n", handle_number(window),
                handle_number(GetWindow(window, GW_OWNER)), box.left, box.top, box.right - box.left,
                box.bottom - box.top, class_name, one_line(text).c_str());
    EnumChildWindows(window, print_child, 0);
    return TRUE;
}

static std::string resource_key(LPCSTR key)
{
    if (IS_INTRESOURCE(key))
        return "#" + std::to_string(reinterpret_cast<UINT_PTR>(key));
    return key;
}

static BOOL CALLBACK print_language(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR)
{
    HRSRC found = FindResourceExA(module, type, name, language);
    const DWORD size = SizeofResource(module, found);
    const unsigned char *data = static_cast<const unsigned char *>(LockResource(LoadResource(module, found)));
    std::printf("resource %s %s %u %lu ", resource_key(type).c_str(), resource_key(name).c_str(), language,
                static_cast<unsigned long>(size));
    for (DWORD at = 0; data != nullptr && at < size; at++)
        std::printf("%02x", data[at]);
    std::printf("\n");
    return TRUE;
}

static BOOL CALLBACK print_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR)
{
    EnumResourceLanguagesA(module, type, name, print_language, 0);
    return TRUE;
}

static BOOL CALLBACK print_type(HMODULE module, LPSTR type, LONG_PTR)
{
    EnumResourceNamesA(module, type, print_name, 0);
    return TRUE;
}

static HMODULE load_as_data(const char *path)
{
    return LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "windows") == 0) {
        EnumWindows(print_window, 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) {
        HWND window = GetForegroundWindow();
        char class_name[128] = "";
        char text[1024] = "";
        if (window != NULL) {
            GetClassNameA(window, class_name, sizeof class_name);
            GetWindowTextA(window, text, sizeof text);
        }
        std::printf("foreground %lu %s\t%s\n", handle_number(window), class_name, one_line(text).c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "desktop") == 0) {
        std::printf("%lu\n", handle_number(GetDesktopWindow()));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "resources") == 0) {
        HMODULE module = load_as_data(argv[2]);
        if (module == NULL)
            return 3;
        EnumResourceTypesA(module, print_type, 0);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "string") == 0) {
        HMODULE module = load_as_data(argv[2]);
        if (module == NULL)
            return 3;
        char text[512] = "";
        if (LoadStringA(module, static_cast<UINT>(std::atoi(argv[3])), text, sizeof text) == 0)
            return 4;
        std::printf("%s\n", text);
        return 0;
    }
    std::fprintf(stderr, "usage: window_probe windows | foreground | desktop | resources FILE | string FILE NUMBER\n");
    return 2;
}
