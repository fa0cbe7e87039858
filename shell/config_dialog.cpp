/*
 * Shows the saver's two small windows, the configuration dialog and the password notice. Both
 * calls are modal, so each function returns only once its window is closed, and the result is 0
 * whatever was pressed.
 */
#include <windows.h>

#include "saver_modes.h"

#define CONFIG_DIALOG "ID_CONFIG_DLG"
#define PASSWORD_NOTICE "This Screensaver doesn't implement the Password Stuff !!!!"

INT_PTR CALLBACK config_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    (void)lparam;
    // Either button, Enter, Escape and the close box all end the dialog alike.
    if (message == WM_COMMAND && HIWORD(wparam) == 0) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}

int show_config_dialog(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window)
{
    (void)previous_instance;
    DialogBoxParamA(instance, CONFIG_DIALOG, host_window, config_dialog_proc, 0);
    return 0;
}

int show_password_notice(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window)
{
    (void)instance;
    (void)previous_instance;
    MessageBoxA(host_window, PASSWORD_NOTICE, SAVER_TITLE, MB_OK);
    return 0;
}
