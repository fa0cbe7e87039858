// The four things the saver can be asked to do, one per process. Each takes
// the module handle and previous-instance handle as WinMain received them and
// the window the host named (or the active one), and returns the exit code.
#ifndef SORVANE_SAVER_MODES_H
#define SORVANE_SAVER_MODES_H

#include <windows.h>

#include <atomic>

#include "saver_title.h"

int run_saver(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window);
int run_preview(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window);
int show_config_dialog(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window);
int show_password_notice(HINSTANCE instance, HINSTANCE previous_instance, HWND host_window);

// True (-1) until the display is switched away from the saver, or the process
// is asked to stop; read afresh at every test of the full-screen loop.
extern std::atomic<int> saver_running;
void on_switch_out(void);

LRESULT CALLBACK preview_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK config_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

#endif
