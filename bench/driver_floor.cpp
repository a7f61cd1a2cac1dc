// The floor of a download under Wine: the driver calls scan makes for a
// CS1504 on COM1 (init, read, one get per record, restore) through the same
// simulated CSP2.dll, in the same kind of program as timer_floor (one
// hidden window, five 10 ms timer ticks), writing nothing. Ends with 1 when
// the scanner does not answer, so a floor that did no work never counts.
#include <windows.h>

#include "csp_api.h"

namespace {

int gTicks = 0;
int gExitCode = 0;

// What scan asks of the driver in phases 1 to 4.
void DriverCalls() {
  const int32_t count = csp2Init(0) == 0 ? csp2ReadData() : -1;
  if (count < 0) {
    gExitCode = 1;
    return;
  }
  char buffer[150];
  for (int32_t index = 0; index < count; ++index) {
    buffer[0] = '\0';
    csp2GetPacket(buffer, index, 63);
  }
  csp2Restore();
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (++gTicks == 1) DriverCalls();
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

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "DriverFloor";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("DriverFloor", "driver floor", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              instance, nullptr);
  SetTimer(window, 1, 10, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return gExitCode;
}
