// The scanner link: opening the link (with the port probe), reading the
// number of barcodes, fetching one record, erasing the scanner and
// resetting the link, through the driver of the configured model
// ("CS2000": Csp32.dll, "CS1504": CSP2.dll). Each takes the model and port
// from run.loc, returns what it produced and reports its problems through
// run.ReportError.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scanrun.h"

// Size of the buffer a driver record is fetched into.
constexpr std::size_t kBufferSize = 150;

// Maximum record length passed to the drivers' get functions.
constexpr std::int32_t kCS2000MaxLength = 80;
constexpr std::int32_t kCS1504MaxLength = 63;

// Opens the link on loc.port; when that fails, probes COM16 down to COM1
// (prompt "Checking COM-port: N" before each attempt) and makes the port
// that answers loc.port and the setting Port. Returns 0 when the link is
// up; the first attempt's failure code when no port answers (reported with
// loc.port); -9 for a model code other than "CS2000" or "CS1504"
// (reported; no driver call).
std::int32_t InitScanner(ScanRun& run);

// Reads and returns the number of barcodes in the scanner: above 0 the
// count, 0 none, below 0 the driver's read error. 0, -1, -4, -7, -8 and -9
// are reported with their own message, every other negative value as
// "Scanner kon niet worden uitgelezen. Fout: " and the value.
std::int32_t ReadScanner(ScanRun& run);

// One record as the scanner link fetched it.
struct BarcodeRecord {
  std::int32_t count = 0;       // the driver's byte count; 0 or less: not delivered
  FixedText<kBufferSize> text;  // the barcode: the record without its frame bytes
};

// Fetches record `index` and returns its byte count and text: "CS2000"
// records have 1 byte before the text, "CS1504" records 2 before and 4
// after. The text ends at the first zero byte and never goes past the
// buffer, whatever byte count the driver returns.
BarcodeRecord FetchBarcode(ScanRun& run, std::int32_t index);

// Erases the barcodes in the scanner; returns the driver's result.
std::int32_t ClearScanner(ScanRun& run);

// Restores the port ("CS2000": and powers the scanner down). Returns 0, or
// the failure code after reporting "Seriele poort kon niet worden gereset.".
std::int32_t ResetPort(ScanRun& run);
