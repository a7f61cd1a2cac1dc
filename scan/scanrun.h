// ScanRun: one run of scan with what outlives a single step: Main's local
// data, the globals, the export and error files (with the error file's
// record), and the services reached through interfaces. ReportError lives
// here because every step of the run reports through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdline.h"
#include "fixedtext.h"
#include "mainlocal.h"
#include "osfile.h"
#include "runlock.h"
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
  RunLock& runLock;
  CommandLine commandLine;
};

struct ScanRun {
  explicit ScanRun(const ScanServices& services);
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // Shows `message` in a box captioned "1-knop scanner" with the warning
  // icon and waits for the user; in silent mode appends it instead as one
  // line (cut at 255 characters, "|" kept) to "Scan_error.txt", which is
  // made afresh at the first report of the run. The error file is closed
  // after each line, so each report is known to be on disk; a report that
  // the error file does not take is shown in the box after all, so it
  // still reaches a person.
  void ReportError(std::string_view message);

  // Writes one report as a line of the error file; false when it did not
  // get there.
  bool AppendToErrorFile(std::string_view message);

  MainLocal loc;
  ScanGlobals glo;
  FixedText<kErrRegelWidth> errregel;  // ERRREGEL: the error file's record
  TextFile exportFile;                 // named by glo.exportfile
  TextFile errorFile;                  // "Scan_error.txt"
  // Set when the export file did not get every line of the download (a
  // line refused or not delivered, the open or the final write-out failed):
  // LastError then says kLastErrorIncomplete instead of the number read.
  bool exportIncomplete = false;

  SettingsFile& settings;
  ScannerDriver& driver;
  ScanWindow& window;
  const CommandLine& commandLine;
};

// Name of the error file of silent mode.
inline constexpr const char* kErrorFileName = "Scan_error.txt";
