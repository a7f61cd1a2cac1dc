// wedgelog.exe: runs the program (RunWedgeProgram) over the system's files,
// profile store, run locks and running clock, and the capture window's
// desktop; ends with exit status 0 on every path.
#include <windows.h>

#include "capturewindow.h"
#include "clock.h"
#include "cmdline.h"
#include "osfile.h"
#include "runlock.h"
#include "settingsfile.h"
#include "wedgeprogram.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SettingsFile settings;
  wedgelog::Win32Desktop desktop(instance);
  const wedgelog::WedgeServices services{settings,        desktop,         SystemOsFile(), wedgelog::SystemClock(),
                                         SystemRunLock(), ProcessCommandLine()};
  return wedgelog::RunWedgeProgram(services);
}
