// scan.exe: opens the settings manager on ".\scan.INI", runs Main with the
// Win32 window, the bound driver libraries and the Win32 file layer, closes
// the settings manager, and ends with exit status 0 on every path.
#include <windows.h>

#include "cmdline.h"
#include "comwindow.h"
#include "osfile.h"
#include "scanmain.h"
#include "scannerdriver.h"
#include "settingsfile.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SettingsFile settings;
  ComWindow window(instance);
  const ScanServices services{settings, BoundScannerDriver(), window, SystemOsFile(), ProcessCommandLine()};
  RunScanProgram(services);
  return 0;
}
