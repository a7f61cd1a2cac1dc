// ScanRun: one run of scan with everything its routines work on: Main's
// local data, the globals, the export and error files with their records,
// and the services reached through interfaces. ReportError lives here
// because every routine of the run reports through it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cmdline.h"
#include "fixedtext.h"
#include "mainlocal.h"
#include "osfile.h"
#include "scannerdriver.h"
#include "scanwindow.h"
#include "settingsfile.h"
#include "textfile.h"

// The outside world of one program run.
struct ScanServices {
  SettingsFile& settings;
  ScannerDriver& driver;
  ScanWindow& window;
  OsFile& os;
  CommandLine commandLine;
  // True when a file or folder of this name exists (relative to the
  // current working directory).
  std::function<bool(const std::string&)> fileExists;
};

struct ScanRun {
  explicit ScanRun(const ScanServices& services);
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // Shows `message` in a box captioned "1-knop scanner" with the warning
  // icon and waits for the user; in silent mode appends it instead as one
  // line (cut at 255 characters, "|" kept) to "Scan_error.txt", which is
  // made afresh at the first report of the run. Failures of the error file
  // are not reported: that report is lost.
  void ReportError(std::string_view message);

  MainLocal loc;
  ScanGlobals glo;
  FixedText<kRegelWidth> regel;        // REGEL: the export file's record
  FixedText<kErrRegelWidth> errregel;  // ERRREGEL: the error file's record
  TextFile exportFile;                 // named by glo.exportfile
  TextFile errorFile;                  // "Scan_error.txt"

  SettingsFile& settings;
  ScannerDriver& driver;
  ScanWindow& window;
  const CommandLine& commandLine;
  const std::function<bool(const std::string&)>& fileExists;
};

// Name of the error file of silent mode.
inline constexpr const char* kErrorFileName = "Scan_error.txt";
