// Conversion of the barcode stream into export lines. Lines are composed in
// the fixed-width fields of the run, so a record costs no allocation.
#include "convertbarcodes.h"

#include <string>

#include "scannerlink.h"

namespace {

// The quantity of a pending article never has more than five digits.
constexpr std::uint8_t kMaxDigits = 5;

void AppendLine(ScanRun& run) {
  if (const int c = run.exportFile.Add(run.regel.View()); c != 0) {
    run.exportIncomplete = true;
    run.ReportError(msg::kBarcodeNotAdded + NumberText(c) + "|" + run.regel.ClippedString());
  }
}

// Writes the pending article's line (a blank article has none) and forgets
// its quantity.
void ClosePendingArticle(ScanRun& run) {
  MainLocal& loc = run.loc;
  ComposeArticleLine(run);
  if (loc.cijfers > 0) {
    loc.aantal.Blank();
    loc.cijfers = 0;
  }
  if (!loc.artikel15.IsBlank()) AppendLine(run);
}

void HandleArticleRecord(ScanRun& run) {
  MainLocal& loc = run.loc;
  ClosePendingArticle(run);
  loc.artikel = loc.barcode;
  // A CR or LF in a barcode (Code 128, full-ASCII Code 39, or frame bytes
  // pulled in by an oversized byte count) would split the article's line in
  // two and forge a line of the export file: it is written as a blank.
  // Every other byte is data and stays as scanned.
  loc.artikel.Replace('\r', ' ');
  loc.artikel.Replace('\n', ' ');
  loc.artikel15 = loc.artikel;
  ++loc.artikelen;
}

// The pending quantity's digits, without leading and trailing blanks,
// followed by `d`.
void AppendDigit(MainLocal& loc, char d) {
  char digits[kMaxDigits + 1];
  const std::string_view kept = loc.aantal.Trimmed();
  std::size_t n = 0;
  for (; n < kept.size() && n < kMaxDigits; ++n) digits[n] = kept[n];
  digits[n++] = d;
  loc.aantal = std::string_view(digits, n);
}

void HandleQuantityRecord(ScanRun& run) {
  MainLocal& loc = run.loc;
  if (loc.artikelen == 0) {
    run.ReportError(msg::kFirstIsQuantity);
    return;
  }
  const char d = loc.barcode.At(2);
  // The counter stops at its top instead of wrapping, so any number of
  // further digits leaves a capped quantity capped.
  if (loc.cijfers < 255) ++loc.cijfers;
  if (loc.cijfers == 1) {
    if (d == '0') {
      --loc.cijfers;  // a leading zero does not count
    } else {
      loc.aantal = std::string_view(&d, 1);
    }
  } else if (loc.cijfers <= kMaxDigits) {
    AppendDigit(loc, d);
  } else if (loc.cijfers == kMaxDigits + 1) {
    run.ReportError(std::string(msg::kQuantityCapped) + std::string(loc.artikel15.View()) +
                    msg::kQuantityCappedAantal + std::string(loc.aantal.View()));
    loc.aantal = "99999";
  }
}

// A quantity barcode is "AA" and a digit. "AA" with a letter or any other
// byte third is an article code that happens to start with AA (AAX1234567),
// and a letter must never become part of a quantity. "AA" alone keeps its
// old meaning: a digit that is a blank.
bool IsQuantityRecord(const MainLocal& loc) {
  if (loc.barcode.At(0) != 'A' || loc.barcode.At(1) != 'A') return false;
  const char d = loc.barcode.At(2);
  return (d >= '0' && d <= '9') || loc.barcode.Length() == 2;
}

// A record the driver did not deliver cannot be written; the clerk must
// hear of it before the scanner is erased.
void ReportUndelivered(ScanRun& run, std::int32_t index, std::int32_t n) {
  run.ReportError(msg::kBarcodeNotRead + NumberText(static_cast<long long>(index) + 1) + msg::kBarcodeNotReadOf +
                  NumberText(run.loc.result) + msg::kBarcodeNotReadEnd + NumberText(n));
}

}  // namespace

void ComposeArticleLine(ScanRun& run) {
  const MainLocal& loc = run.loc;
  const FixedText<10> quantity = FixedText<10>(loc.aantal.View()).RightJustified();
  FixedText<kRegelWidth>& regel = run.regel;
  regel.Blank();
  const std::size_t length = loc.artikel.Length();
  if (length <= 15) {
    regel.Put(0, loc.artikel15.View());
    if (loc.cijfers > 0) regel.Put(15, quantity.View());
  } else {
    regel.Put(0, loc.artikel.Clipped());
    if (loc.cijfers > 0) {
      regel.Put(length, ";");
      regel.Put(length + 1, quantity.View());
    } else {
      regel.Put(length, "; 1");
    }
  }
}

std::int32_t ConvertBarcodes(ScanRun& run) {
  MainLocal& loc = run.loc;
  loc.aantal.Blank();
  loc.cijfers = 0;
  if (loc.result <= 0) return 0;

  if (const int c = run.exportFile.Open(kReadWriteDenyWrite); c != 0) {
    run.exportIncomplete = true;
    run.ReportError(msg::kExportNotOpened + NumberText(c));
    return -9;
  }

  for (std::int32_t index = 0; index < loc.result; ++index) {
    const std::int32_t n = FetchBarcode(run, index);
    if (n <= 0) {  // not delivered: skipped, the pending article stays
      ReportUndelivered(run, index, n);
      continue;
    }
    if (IsQuantityRecord(loc)) {
      HandleQuantityRecord(run);
    } else {
      HandleArticleRecord(run);
    }
  }
  ClosePendingArticle(run);

  // The close writes out the last lines; when that fails they are not in
  // the file, and the user must hear of it.
  if (const int c = run.exportFile.Close(); c != 0) {
    run.exportIncomplete = true;
    run.ReportError(msg::kExportNotSaved + NumberText(c));
  }
  return 0;
}
