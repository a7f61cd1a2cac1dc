// ConvertBarcodes: turns the scanner's records into article lines of the
// export file. An article barcode is pending until the next article (or
// the end of the stream) closes it; the quantity barcodes "AA<digit>" that
// follow it collect its quantity, at most five significant digits.
#pragma once

#include <cstdint>

#include "scanrun.h"

// Fetches records 0 to loc.result - 1 and appends one line per article to
// the export file (opened here, closed at the end). Returns 0; -9 when the
// export file cannot be opened (reported, nothing written). Every problem is
// reported through run.ReportError and the conversion goes on; a failed
// final write-out at the close is reported as "Export bestand kon niet
// worden opgeslagen. Fout: " and the code.
std::int32_t ConvertBarcodes(ScanRun& run);

// Composes the pending article's line into run.regel: the article in
// columns 1 to 15 (quantity right-aligned in 16 to 25) when it has 15
// characters or fewer, else the article (up to 32 characters), ";" and the
// quantity, or "; 1" without one.
void ComposeArticleLine(ScanRun& run);
