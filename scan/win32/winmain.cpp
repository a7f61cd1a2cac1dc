// scan.exe: runs the program with the Win32 window, the run-time loader of
// the driver libraries, the Win32 file layer and the Windows run lock (one scan per
// working folder), and ends with exit status 0 on every path.
#include <windows.h>

#include "cmdline.h"
#include "comwindow.h"
#include "osfile.h"
#include "runlock.h"
#include "scanmain.h"
#include "scannerdriver.h"
#include "settingsfile.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SettingsFile settings;
  ComWindow window(instance);
  const ScanServices services{settings, SystemDriverLoader(), window, SystemOsFile(), SystemRunLock(),
                              ProcessCommandLine()};
  RunScanProgram(services);
  return 0;
}
