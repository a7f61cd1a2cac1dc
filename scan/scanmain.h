// The whole program run of scan: one run per working folder, the start
// (settings file check, settings, command line), the delete run, the
// export file's creation, the phase machine that the progress window's
// timer drives, and the end (LastError written).
#pragma once

#include "cmdline.h"
#include "osfile.h"
#include "runlock.h"
#include "scannerdriver.h"
#include "scanwindow.h"
#include "settingsfile.h"

// The outside world of one program run.
struct ScanServices {
  SettingsFile& settings;
  DriverLoader& drivers;  // loads the configured model's driver library at run time
  ScanWindow& window;
  OsFile& os;
  RunLock& runLock;
  CommandLine commandLine;
};

// Runs Main once with `services`. Its settings manager must be open.
void Main(const ScanServices& services);

// The whole program: takes the working folder's run lock (a second scan
// there, through whatever name of the folder, changes nothing, says so in a
// box and ends); ends with the LastError box when the full path of
// ".\scan.INI" cannot be used (260 characters or more), changing nothing;
// for a download takes the export file's run lock (a scan of another
// working folder writing the same file changes nothing, says so in a box
// and ends); opens services.settings on ".\scan.INI", runs Main, closes
// the settings manager (which writes its bookkeeping section, and so makes
// scan.INI when it was missing). Returns the exit status, always 0.
int RunScanProgram(const ScanServices& services);
