// Windows activates a message box as it shows it, and so deactivates the
// window in front even when that is another process's: a full-screen saver
// then counts itself switched away from and ends (under Wine the foreground
// moves to the box before any hook is asked). So while this box is up, two
// hooks on this thread keep it from taking the activation by itself: the box
// is shown without activation as soon as its dialog has been set up (a
// dialog not yet visible would be shown active when its loop starts), and
// every activation that is not a click on one of its windows is refused as
// long as another process's window is active. A click on the box still
// activates it.
#include "../../shell/message_beside_active_window.h"

static bool another_process_is_active(void)
{
    HWND active = GetForegroundWindow();
    if (active == NULL)
        return false;
    DWORD process = 0;
    GetWindowThreadProcessId(active, &process);
    return process != GetCurrentProcessId();
}

static LRESULT CALLBACK refuse_activation_not_clicked_for(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_ACTIVATE) {
        const CBTACTIVATESTRUCT *activation = reinterpret_cast<const CBTACTIVATESTRUCT *>(lparam);
        if (!activation->fMouse && another_process_is_active())
            return 1;
    }
    return CallNextHookEx(NULL, code, wparam, lparam);
}

static LRESULT CALLBACK show_dialog_inactive(int code, WPARAM wparam, LPARAM lparam)
{
    const CWPRETSTRUCT *call = reinterpret_cast<const CWPRETSTRUCT *>(lparam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG && another_process_is_active())
        ShowWindow(call->hwnd, SW_SHOWNOACTIVATE);
    return CallNextHookEx(NULL, code, wparam, lparam);
}

void show_message_beside_active_window(HWND owner, const char *text, const char *caption)
{
    const DWORD thread = GetCurrentThreadId();
    HHOOK activation_hook = SetWindowsHookExA(WH_CBT, refuse_activation_not_clicked_for, NULL, thread);
    HHOOK showing_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, show_dialog_inactive, NULL, thread);
    MessageBoxA(owner, text, caption, MB_OK);
    if (showing_hook != NULL)
        UnhookWindowsHookEx(showing_hook);
    if (activation_hook != NULL)
        UnhookWindowsHookEx(activation_hook);
}
