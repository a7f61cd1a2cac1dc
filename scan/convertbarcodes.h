// ConvertBarcodes: turns the scanner's records into article lines of the
// export file. An article barcode is pending until the next article (or
// the end of the stream) closes it; the quantity barcodes "AA<digit>" that
// follow it collect its quantity, at most five significant digits.
#pragma once

#include <cstdint>

#include "fixedtext.h"
#include "scanrun.h"

// The conversion's state between two records: the article waiting for its
// line and the quantity digits scanned after it.
struct PendingArticle {
  FixedText<32> artikel;       // ARTIKEL: the pending article, first 32 characters
  FixedText<15> artikel15;     // ARTIKEL15: the pending article, first 15 characters
  FixedText<5> aantal;         // AANTAL: its quantity digits, left-aligned
  std::uint8_t cijfers = 0;    // CIJFERS: quantity digits counted for it (stops at 255)
  std::int32_t artikelen = 0;  // ARTIKELEN: article records met so far
};

// What a conversion did.
struct ConversionResult {
  std::int32_t code = 0;      // 0; -9 when the export file could not be opened
  std::int32_t articles = 0;  // article records met, blank ones included
};

// Fetches records 0 to `count` - 1 (the number ReadScanner returned; 0 or
// less: nothing to do) and appends one line per article to the export file
// (opened here, closed at the end). The code is -9 when the export file
// cannot be opened (reported, nothing written). Every problem is reported
// through run.ReportError and the conversion goes on; a failed final
// write-out at the close is reported as "Export bestand kon niet worden
// opgeslagen. Fout: " and the code. Of the lines the file refuses, the
// first is reported with its text and the rest are counted in one report
// at the end ("Nog N regels ..."), which also carries a failed close. A
// refused, unopened or unsaved line, and a record the driver does not
// deliver, set run.exportIncomplete.
ConversionResult ConvertBarcodes(ScanRun& run, std::int32_t count);

// The pending article's line REGEL: the article in columns 1 to 15
// (quantity right-aligned in 16 to 25) when it has 15 characters or fewer,
// else the article (up to 32 characters), ";" and the quantity, or "; 1"
// without one.
FixedText<kRegelWidth> ComposeArticleLine(const PendingArticle& pending);
