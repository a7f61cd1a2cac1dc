// ScanParts: the one place where the tests, the fuzzer and the benchmark
// assemble what scan's core takes (ScanServices, an ErrorReporter) from the
// parts they hold. A further service the programs need is added to
// ScanServices, the real main and here, with a default, and no caller
// changes.
#pragma once

#include <string>

#include "cmdline.h"
#include "reporterror.h"
#include "scanmain.h"

struct ScanParts {
  SettingsFile* settings = nullptr;
  DriverLoader* drivers = nullptr;
  ScanWindow* window = nullptr;
  OsFile* os = nullptr;
  RunLock* runLock = nullptr;

  // The services of a whole run with the command line "scan.exe " +
  // `parameters`; every part must be set.
  ScanServices Services(const std::string& parameters) const {
    return ScanServices{*settings, *drivers, *window, *os, *runLock, CommandLine::FromLine("scan.exe " + parameters)};
  }

  // The reporter of a step run alone: boxes of `window`, or with `silent`
  // lines of the error file through `os` (the only parts it needs).
  ErrorReporter Reporter(bool silent) const { return ErrorReporter(silent, *window, *os); }
};
