// A message box for a run that starts while another program's window is the
// active one (a second start beside a running saver): the box shows, but
// takes the activation only when a person clicks it, so that the window in
// front keeps the keyboard and the mouse and is not switched away from.
#ifndef SORVANE_MESSAGE_BESIDE_ACTIVE_WINDOW_H
#define SORVANE_MESSAGE_BESIDE_ACTIVE_WINDOW_H

#include <windows.h>

void show_message_beside_active_window(HWND owner, const char *text, const char *caption);

#endif
