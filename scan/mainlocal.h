// The data of one scan run that outlives a single step: Main's local data
// (`loc`) and the program's globals (`glo`). Each step of the run takes
// what it needs as arguments and returns what it produced; only the
// settings, the phase, whether the error file is made, and the result that
// becomes LastError live here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fixedtext.h"

// The phases of a run, in the order the timer drives them. The value is
// what the progress bar shows (range 0 to 5).
enum class Phase : std::uint8_t {
  Done = 0,         // after "Gereed": later timer events do nothing
  OpenLink = 1,     // "Bezig met fase 1 van 4": open the link, probing the ports
  ReadCount = 2,    // "Bezig met fase 2 van 4": read the number of barcodes
  Convert = 3,      // "Bezig met fase 3 van 4": fetch the records, write the export file
  ResetLink = 4,    // "Bezig met fase 4 van 4": reset the port
  Finish = 5,       // "Gereed": close the window
};

// Main's local data; each field carries the value it holds before its first use.
struct MainLocal {
  Phase fase = Phase::Done;       // LOC:FASE: the phase the next timer event runs
  bool window = false;            // LOC:WINDOW: setting Window; shows COMWINDOW
  bool silent = false;            // LOC:SILENT: setting Silent; sends reports to the error file
  bool erropen = false;           // LOC:ERROPEN: the error file was made afresh in this run
  FixedText<6> device;            // LOC:DEVICE: scanner model code, upper-cased
  std::int32_t port = 0;          // LOC:PORT: serial port counted from 1
  std::int32_t result = 0;        // LOC:RESULT: read result; written as LastError at the end
};

// The program's globals.
struct ScanGlobals {
  FixedText<260> exportfile;  // GLO:EXPORTFILE: name of the export file
};

// Width of the export file's record REGEL and of the error file's ERRREGEL.
constexpr std::size_t kRegelWidth = 100;
constexpr std::size_t kErrRegelWidth = 255;
