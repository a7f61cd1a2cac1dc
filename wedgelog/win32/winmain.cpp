// wedgelog on Windows: the program from start to end. The settings manager
// is opened on the system's own initialisation file, the capture window runs
// until it closes, then the export file is closed before the settings.
#include <windows.h>

#include "capturewindow.h"
#include "cmdline.h"
#include "program.h"
#include "settingsfile.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SettingsFile settings;
  settings.Open("");

  wedgelog::Program program(ProcessCommandLine().Parameter(1));
  wedgelog::RunCaptureWindow(instance, program);

  wedgelog::DesktopMessageBoxes boxes;
  wedgelog::EndProgram(program, settings, boxes);
  return 0;
}
