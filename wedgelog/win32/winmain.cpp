// wedgelog on Windows: the program from start to end (RunWedgeProgram) over
// the system's files, profile store and run locks, and the capture window's
// desktop.
#include <windows.h>

#include "capturewindow.h"
#include "cmdline.h"
#include "osfile.h"
#include "program.h"
#include "runlock.h"
#include "settingsfile.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SettingsFile settings;
  wedgelog::Win32Desktop desktop(instance);
  wedgelog::RunWedgeProgram(ProcessCommandLine().Parameter(1), settings, desktop, SystemOsFile(), SystemRunLock());
  return 0;
}
