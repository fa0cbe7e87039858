// A box of our own MessageBoxA leaves a running saver's window undisturbed
// (its keyboard grab stays and no switch away is seen), so the plain box
// will do here.
#include "../../../shell/message_beside_active_window.h"

void show_message_beside_active_window(HWND owner, const char *text, const char *caption)
{
    MessageBoxA(owner, text, caption, MB_OK);
}
