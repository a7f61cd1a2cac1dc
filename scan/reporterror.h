// ReportError: how every problem of a scan run reaches a person. A box
// captioned "1-knop scanner" with the warning icon; in silent mode a line
// of the error file "Scan_error.txt" instead, made afresh at the first
// report of a run. Every step of the run reports through one of these.
#pragma once

#include <cstddef>
#include <string_view>

#include "fixedtext.h"
#include "osfile.h"
#include "scanwindow.h"
#include "textfile.h"

// Name of the error file of silent mode, and the width of its record.
inline constexpr const char* kErrorFileName = "Scan_error.txt";
inline constexpr std::size_t kErrRegelWidth = 255;

class ErrorReporter {
 public:
  // Reports go to `window`'s message box, or with `silent` to the error file
  // through `os`.
  ErrorReporter(bool silent, ScanWindow& window, OsFile& os);
  ErrorReporter(const ErrorReporter&) = delete;
  ErrorReporter& operator=(const ErrorReporter&) = delete;

  // Shows `message` in the box and waits for the user; in silent mode
  // appends it instead as one line (cut at 255 characters, "|" kept) to
  // the error file. The error file is closed after each line, so each
  // report is known to be on disk; a report that the error file does not
  // take is shown in the box after all, so it still reaches a person.
  void ReportError(std::string_view message);

  // The reports this run has put into the error file so far (the delivery
  // run tells the till how many, as Meldingen).
  int LinesWritten() const { return linesWritten_; }

 private:
  bool AppendToErrorFile(std::string_view message);

  bool silent_;
  ScanWindow& window_;
  TextFile errorFile_;
  FixedText<kErrRegelWidth> errregel_;  // the error file's record
  bool erropen_ = false;               // the error file was made afresh in this run
  int linesWritten_ = 0;
};
