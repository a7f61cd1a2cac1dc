// The window of the benchmark's floors: one hidden window whose 10 ms timer
// ticks five times before the program ends, as little as a windowed program
// can do. `onFirstTick` (may be null) is the floor's work, done on the first
// tick, as scan does its phases on its timer.
#pragma once

#include <windows.h>

namespace floorwindow {

inline int gTicks = 0;
inline void (*gOnFirstTick)() = nullptr;

inline LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (++gTicks == 1 && gOnFirstTick != nullptr) gOnFirstTick();
    if (gTicks == 5) {
      KillTimer(window, 1);
      DestroyWindow(window);
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Runs the floor's window until its fifth tick.
inline void Run(HINSTANCE instance, void (*onFirstTick)()) {
  gOnFirstTick = onFirstTick;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "Floor";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("Floor", "floor", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, instance,
                              nullptr);
  SetTimer(window, 1, 10, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
}

}  // namespace floorwindow
