// ConvertBarcodes: turns the scanner's records into article lines of the
// export file. An article barcode is pending until the next article (or
// the end of the stream) closes it; the quantity barcodes "AA<digit>" that
// follow it collect its quantity, at most five significant digits.
#pragma once

#include <cstddef>
#include <cstdint>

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
  std::int32_t lines = 0;     // lines the export file took
  bool complete = true;       // the export file holds every line of the download
};

// Where the conversion's article lines go: the export file (ExportLines),
// or, to compare a range of records with the bytes it was booked as, a text.
class ArticleLines {
 public:
  virtual ~ArticleLines() = default;
  virtual void Append(const FixedText<kRegelWidth>& regel) = 0;
};

// The export file while a conversion writes it: Open, the lines, Close.
// Of the lines the file refuses, the first is reported with its text;
// later ones (a disk that stays full refuses every line after it) are only
// counted, and reported once at the end, so the clerk does not have to
// close a box per line.
class ExportLines final : public ArticleLines {
 public:
  ExportLines(TextFile& file, ErrorReporter& report) : file_(file), report_(report) {}

  // Opens the export file. False when it cannot be opened: reported
  // ("Export bestand kon niet worden geopend. Fout: "), and Close then
  // gives the code -9.
  bool Open();

  void Append(const FixedText<kRegelWidth>& regel) override;

  // The export misses something that is not a refused line (a record the
  // driver did not deliver).
  void MarkIncomplete() { complete_ = false; }

  // Closes the file and reports what did not reach it: a failed final
  // write-out ("Export bestand kon niet worden opgeslagen. Fout: "), and
  // the refused lines after the first, counted ("Nog N regels ...", with
  // the failed close). Each makes the result not complete.
  ConversionResult Close();

 private:
  TextFile& file_;
  ErrorReporter& report_;
  bool opened_ = false;
  bool complete_ = true;     // every line reached the file, every record was delivered
  std::int32_t taken_ = 0;   // lines the file took
  std::int32_t refused_ = 0; // lines the file refused
  int lastRefusal_ = 0;      // the code of the last refusal
};

// True for a quantity record: "AA" and a digit, or "AA" alone (a digit
// that is a blank). "AA" with any other third byte is an article.
bool IsQuantityRecord(const FixedText<kBufferSize>& barcode);

// Takes one delivered record into the conversion: a quantity record adds
// its digit to the pending article (reported through `report` when it
// comes before any article or is a sixth digit; nullptr: not reported); an
// article record closes the pending article (its line to `lines`) and
// becomes the pending one.
void ConvertRecord(const FixedText<kBufferSize>& barcode, PendingArticle& pending, ArticleLines& lines,
                   ErrorReporter* report);

// Writes the pending article's line to `lines` (a blank article has none)
// and forgets its quantity: what the end of the records does.
void ClosePendingArticle(ArticleLines& lines, PendingArticle& pending);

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

// Reports record `index` (from 0) of `count`, which the driver did not
// deliver (its get call returned `n`): "Barcode 3 van 6 kon niet worden
// gelezen. Fout: 0" (its number from 1).
void ReportUndelivered(ErrorReporter& report, std::int32_t index, std::int32_t count, std::int32_t n);

// The pending article's line REGEL: the article in columns 1 to 15
// (quantity right-aligned in 16 to 25) when it has 15 characters or fewer,
// else the article (up to 32 characters), ";" and the quantity, or "; 1"
// without one.
FixedText<kRegelWidth> ComposeArticleLine(const PendingArticle& pending);
