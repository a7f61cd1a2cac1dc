// The floor of a download under Wine: the driver calls scan makes for a
// CS1504 on COM1 (init, read, one get per record, restore) through the same
// simulated CSP2.dll, in the timer floor's program (one hidden window, five
// 10 ms timer ticks), writing nothing. Ends with 1 when the scanner does
// not answer, so a floor that did no work never counts.
#include <windows.h>

#include "csp_api.h"
#include "floor_window.h"

namespace {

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

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  floorwindow::Run(instance, &DriverCalls);
  return gExitCode;
}
