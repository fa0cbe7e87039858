// Child windows inside a window given by handle (the host's, usually of
// another program): creation, showing, destruction, the client area and
// the default window procedure.
#include <windows.h>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "stock_icons.h"
#include "window_classes.h"
#include "window_painting.h"
#include "window_records.h"
#include "x_display.h"

// X window sizes are 16-bit; a window has at least one pixel.
#define MAX_WINDOW_SIZE 32767

static Cursor arrow_cursor = None;

static int clamp_size(int size)
{
    return size < 1 ? 1 : size > MAX_WINDOW_SIZE ? MAX_WINDOW_SIZE : size;
}

static Window plausible_window(HWND window)
{
    const Window id = x_window_of(window);
    return plausible_x_id(id) ? id : None;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    if (rect == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const window_record *record = find_window(window);
    if (record != nullptr) {
        *rect = RECT{0, 0, record->width, record->height};
        return TRUE;
    }
    const Window id = plausible_window(window);
    if (id == None) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    XWindowAttributes attributes;
    begin_x_error_trap();
    const Status found = XGetWindowAttributes(x_display(), id, &attributes);
    end_x_error_trap();
    if (!found) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, attributes.width, attributes.height};
    return TRUE;
}

static DWORD win32_error_of_x(int x_error)
{
    switch (x_error) {
    case BadWindow:
        return ERROR_INVALID_WINDOW_HANDLE;
    case BadAlloc:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        // A parent that cannot hold our window (one that takes input only).
        return ERROR_INVALID_PARAMETER;
    }
}

// Makes the X window and its surface; its parent's visual and depth are
// taken over, as the window draws into the parent's area.
static Window make_x_window(Display *display, Window parent, const window_class *class_record, int x, int y,
                            int width, int height, HDC__ *surface, DWORD *error)
{
    XWindowAttributes parent_attributes;
    begin_x_error_trap();
    const Status found = XGetWindowAttributes(display, parent, &parent_attributes);
    end_x_error_trap();
    if (!found) {
        *error = ERROR_INVALID_WINDOW_HANDLE;
        return None;
    }

    // No background: the server leaves exposed parts alone until we paint
    // them, as a class without a background brush erases nothing.
    XSetWindowAttributes attributes;
    unsigned long mask = CWBackPixmap | CWEventMask;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    if (is_arrow_cursor(class_record->fields.hCursor)) {
        if (arrow_cursor == None)
            arrow_cursor = XCreateFontCursor(display, XC_left_ptr);
        attributes.cursor = arrow_cursor;
        mask |= CWCursor;
    }

    begin_x_error_trap();
    const Window id = XCreateWindow(display, parent, x, y, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                    CopyFromParent, mask, &attributes);
    const bool made = make_paint_surface(surface, display, id, parent_attributes.visual, parent_attributes.depth,
                                         width, height);
    // The host may have gone since we looked at it.
    const int x_error = end_x_error_trap();
    if (made && x_error == Success)
        return id;

    begin_x_error_trap();
    free_paint_surface(surface);
    XDestroyWindow(display, id);
    end_x_error_trap();
    *error = !made ? ERROR_NOT_ENOUGH_MEMORY : win32_error_of_x(x_error);
    return None;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const window_class *class_record = find_window_class(class_name);
    if (class_record == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    // Only child windows are offered: their parent is a window given by handle.
    if (!(style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (parent == NULL) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return NULL;
    }
    const Window parent_id = plausible_window(parent);
    if (parent_id == None) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    window_record *record = free_window_record();
    if (record == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }

    width = clamp_size(width);
    height = clamp_size(height);
    DWORD error = ERROR_SUCCESS;
    const Window id =
        make_x_window(x_display(), parent_id, class_record, x, y, width, height, &record->surface, &error);
    if (id == None) {
        clear_window_record(record);
        SetLastError(error);
        return NULL;
    }
    record->handle = window_of_x(id);
    record->procedure = class_record->fields.lpfnWndProc;
    record->width = width;
    record->height = height;

    CREATESTRUCTA create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = window_name;
    create.lpszClass = class_record->name;
    create.dwExStyle = ex_style;
    const HWND window = record->handle;
    if (send_to_window(record, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int show_command)
{
    window_record *record = find_window(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool was_visible = record->visible;
    if (show_command == SW_HIDE) {
        XUnmapWindow(x_display(), x_window_of(window));
        record->visible = false;
    } else if (!was_visible) {
        XMapWindow(x_display(), x_window_of(window));
        record->visible = true;
        // Shown, the window needs painting now, before X reports it exposed.
        invalidate_window(record, NULL, true);
    }
    return was_visible ? TRUE : FALSE;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    window_record *record = find_window(window);
    if (record == nullptr) {
        // Only our own: Win32 will not destroy another thread's window either.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (record->destroying)
        return TRUE;
    const Window id = x_window_of(window);
    end_window(record);
    // Errors are dropped: the window may already be gone with its host.
    XDestroyWindow(x_display(), id);
    XFlush(x_display());
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    (void)wparam;
    (void)lparam;
    switch (message) {
    case WM_PAINT: {
        // Painting nothing still validates the window, or WM_PAINT would come
        // again and again.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        // Nothing is erased: there are no brushes to erase with.
        return 0;
    default:
        return 0;
    }
}
