// ConvertBarcodes: turns the scanner's records into article lines of the
// export file. An article barcode is pending until the next article (or
// the end of the stream) closes it; the quantity barcodes "AA<digit>" that
// follow it collect its quantity, at most five significant digits.
#pragma once

#include <cstdint>

#include <cstddef>

#include "fixedtext.h"
#include "reporterror.h"
#include "scannerlink.h"
#include "textfile.h"

// Width of the export file's record REGEL.
constexpr std::size_t kRegelWidth = 100;

// The conversion's state between two records: the article waiting for its
// line and the quantity digits scanned after it.
struct PendingArticle {
  FixedText<32> artikel;       // the pending article, first 32 characters
  FixedText<15> artikel15;     // the pending article, first 15 characters
  FixedText<5> aantal;         // its quantity digits, left-aligned
  std::uint8_t cijfers = 0;    // quantity digits counted for it (stops at 255)
  std::int32_t artikelen = 0;  // article records met so far
};

// What a conversion did.
struct ConversionResult {
  std::int32_t code = 0;      // 0; -9 when the export file could not be opened
  std::int32_t articles = 0;  // article records met, blank ones included
  bool complete = true;       // the export file holds every line of the download
};

// Fetches records 0 to `count` - 1 through `link` (the number ReadScanner
// returned; 0 or less: nothing to do) and appends one line per article to
// `exportFile` (opened here, closed at the end). The code is -9 when the
// export file cannot be opened (reported, nothing written). Every problem
// is reported through `report` and the conversion goes on; a failed final
// write-out at the close is reported as "Export bestand kon niet worden
// opgeslagen. Fout: " and the code. Of the lines the file refuses, the
// first is reported with its text and the rest are counted in one report
// at the end ("Nog N regels ..."), which also carries a failed close. A
// refused, unopened or unsaved line, and a record the driver does not
// deliver, make the result not complete.
ConversionResult ConvertBarcodes(ScannerLink& link, std::int32_t count, TextFile& exportFile, ErrorReporter& report);

// The pending article's line REGEL: the article in columns 1 to 15
// (quantity right-aligned in 16 to 25) when it has 15 characters or fewer,
// else the article (up to 32 characters), ";" and the quantity, or "; 1"
// without one.
FixedText<kRegelWidth> ComposeArticleLine(const PendingArticle& pending);
