// The program's own icon: resource IDI_PROGRAM of each program's .rc (the
// first icon group, so Explorer shows it for the .exe), and the call that
// puts it on a window for the taskbar and Alt+Tab.
#pragma once

#define IDI_PROGRAM 1

#ifndef RC_INVOKED
#include <windows.h>

// Gives window the program's icon in the large and small system sizes.
void SetProgramIcon(HWND window);
#endif
