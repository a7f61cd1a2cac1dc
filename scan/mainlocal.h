// The data of one scan run: Main's local data (`loc`), the program's
// globals (`glo`) and the two file records. Every routine of the run
// (start, phases, scanner link, conversion) works on these fields directly.
#pragma once

#include <cstdint>

#include "fixedtext.h"

// Size of the buffer a driver record is fetched into.
constexpr std::size_t kBufferSize = 150;

// Main's local data; each field carries the value it holds before its first use.
struct MainLocal {
  std::uint8_t fase = 0;          // LOC:FASE: 1 to 5 while running, 0 after "Gereed"; shown by the bar
  std::uint8_t window = 0;        // LOC:WINDOW: setting Window; non-zero shows COMWINDOW
  std::uint8_t silent = 0;        // LOC:SILENT: setting Silent; non-zero sends reports to the error file
  std::uint8_t erropen = 0;       // LOC:ERROPEN: 1 once the error file is made afresh in this run
  FixedText<6> device;            // LOC:DEVICE: scanner model code, upper-cased
  std::int32_t port = 0;          // LOC:PORT: serial port counted from 1
  std::int32_t teller = 0;        // LOC:TELLER: port index during the port probe
  std::int32_t result = 0;        // LOC:RESULT: read result; written as LastError at the end
  char buffer[kBufferSize] = {};  // LOC:BUFFER: one record as the driver delivers it
  FixedText<150> barcode;         // LOC:BARCODE: text of the record last fetched
  FixedText<32> artikel;          // LOC:ARTIKEL: pending article, first 32 characters
  FixedText<15> artikel15;        // LOC:ARTIKEL15: pending article, first 15 characters
  FixedText<5> aantal;            // LOC:AANTAL: quantity digits of the pending article, left-aligned
  std::uint8_t cijfers = 0;       // LOC:CIJFERS: quantity digits counted for the pending article
  std::int32_t artikelen = 0;     // LOC:ARTIKELEN: article records met so far
};

// The program's globals.
struct ScanGlobals {
  FixedText<260> exportfile;  // GLO:EXPORTFILE: name of the export file
};

// Width of the export file's record REGEL and of the error file's ERRREGEL.
constexpr std::size_t kRegelWidth = 100;
constexpr std::size_t kErrRegelWidth = 255;
