// The scanner link: opening the link (with the port probe), reading the
// number of barcodes, fetching one record, erasing the scanner and
// resetting the link, through the driver of the configured model
// ("CS2000": Csp32.dll, "CS1504": CSP2.dll). Each works on run.loc and
// reports its problems through run.ReportError.
#pragma once

#include <cstdint>

#include "scanrun.h"

// Maximum record length passed to the drivers' get functions.
constexpr std::int32_t kCS2000MaxLength = 80;
constexpr std::int32_t kCS1504MaxLength = 63;

// Opens the link on loc.port; when that fails, probes COM16 down to COM1
// (prompt "Checking COM-port: N" before each attempt) and writes the port
// that answers as the setting Port. Returns 0 when the link is up; the first
// attempt's failure code when no port answers (reported with loc.port); -9
// for a model code other than "CS2000" or "CS1504" (reported; no driver
// call).
std::int32_t InitScanner(ScanRun& run);

// Reads the number of barcodes into loc.result. Returns 0 when it is above
// 0; otherwise loc.result, after reporting the message for 0, -1, -4, -7,
// -8 or -9 (other values: no message).
std::int32_t ReadScanner(ScanRun& run);

// Fetches record `index` into loc.buffer and puts its text into
// loc.barcode: "CS2000" records have 1 byte before the text, "CS1504"
// records 2 before and 4 after. The text ends at the first zero byte and
// never goes past the buffer, whatever byte count the driver returns.
// Returns the driver's byte count (0 or less: no record).
std::int32_t FetchBarcode(ScanRun& run, std::int32_t index);

// Erases the barcodes in the scanner; returns the driver's result.
std::int32_t ClearScanner(ScanRun& run);

// Restores the port ("CS2000": and powers the scanner down). Returns 0, or
// the failure code after reporting "Seriele poort kon niet worden gereset.".
std::int32_t ResetPort(ScanRun& run);
