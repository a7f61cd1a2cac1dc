// The floor of a program's start to exit: a Win32 program with one hidden
// window that ends after five ticks of a 10 ms timer, as little as a
// windowed program can do.
#include <windows.h>

#include "floor_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  floorwindow::Run(instance, nullptr);
  return 0;
}
