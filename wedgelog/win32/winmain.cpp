// wedgelog on Windows: the program from start to end. The settings manager
// is opened on the system's own initialisation file, the capture window runs
// until it closes, and the export file is closed last.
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

  settings.Close();
  // Closed here rather than when the program unwinds, so that a failed
  // write-out can still be shown.
  wedgelog::DesktopMessageBoxes boxes;
  program.CloseExportFile(boxes);
  return 0;
}
