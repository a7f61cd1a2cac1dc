// scan.exe: opens the settings manager on ".\scan.INI", runs Main with the
// Win32 window, the bound driver libraries and the Win32 file layer, closes
// the settings manager, and ends with exit status 0 on every path.
#include <windows.h>

#include <string>

#include "cmdline.h"
#include "comwindow.h"
#include "osfile.h"
#include "scanmain.h"
#include "scannerdriver.h"
#include "settingsfile.h"

namespace {

// The existence test of the settings file: a folder of that name counts too.
bool FileExists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SettingsFile settings;
  ComWindow window(instance);
  const ScanServices services{settings, BoundScannerDriver(), window, SystemOsFile(), ProcessCommandLine(),
                              FileExists};
  RunScanProgram(services);
  return 0;
}
