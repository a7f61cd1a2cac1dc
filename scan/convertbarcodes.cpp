// Conversion of the barcode stream into export lines.
#include "convertbarcodes.h"

#include <string>

#include "scannerlink.h"

namespace {

// The quantity of a pending article never has more than five digits.
constexpr std::uint8_t kMaxDigits = 5;

void AppendLine(ScanRun& run) {
  run.exportFile.Add(run.regel.View());
  if (const int c = ErrorCode(); c != 0)
    run.ReportError(msg::kBarcodeNotAdded + NumberText(c) + "|" + run.regel.ClippedString());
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
  loc.artikel15 = loc.barcode;
  ++loc.artikelen;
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
      loc.aantal = std::string(1, d);
    }
  } else if (loc.cijfers <= kMaxDigits) {
    loc.aantal = std::string(loc.aantal.Trimmed()) + d;
  } else if (loc.cijfers == kMaxDigits + 1) {
    run.ReportError(std::string(msg::kQuantityCapped) + std::string(loc.artikel15.View()) +
                    msg::kQuantityCappedAantal + std::string(loc.aantal.View()));
    loc.aantal = "99999";
  }
}

bool IsQuantityRecord(const MainLocal& loc) { return loc.barcode.At(0) == 'A' && loc.barcode.At(1) == 'A'; }

}  // namespace

void ComposeArticleLine(ScanRun& run) {
  const MainLocal& loc = run.loc;
  const bool shortArticle = loc.artikel.Length() <= 15;
  const FixedText<10> quantity = FixedText<10>(loc.aantal.View()).RightJustified();
  std::string line;
  if (loc.cijfers > 0) {
    line = shortArticle ? std::string(loc.artikel15.View()) + std::string(quantity.View())
                        : loc.artikel.ClippedString() + ";" + std::string(quantity.View());
  } else {
    line = shortArticle ? std::string(loc.artikel15.View()) : loc.artikel.ClippedString() + "; 1";
  }
  run.regel = line;
}

std::int32_t ConvertBarcodes(ScanRun& run) {
  MainLocal& loc = run.loc;
  loc.aantal.Blank();
  loc.cijfers = 0;
  if (loc.result <= 0) return 0;

  run.exportFile.Open(kReadWriteDenyWrite);
  if (const int c = ErrorCode(); c != 0) {
    run.ReportError(msg::kExportNotOpened + NumberText(c));
    run.exportFile.Close();
    return -9;
  }

  for (std::int32_t index = 0; index < loc.result; ++index) {
    if (FetchBarcode(run, index) <= 0) continue;  // not delivered: skipped, the pending article stays
    if (IsQuantityRecord(loc)) {
      HandleQuantityRecord(run);
    } else {
      HandleArticleRecord(run);
    }
  }
  ClosePendingArticle(run);

  // The close writes out the last lines; when that fails they are not in
  // the file, and the user must hear of it.
  run.exportFile.Close();
  if (const int c = ErrorCode(); c != 0) run.ReportError(msg::kExportNotSaved + NumberText(c));
  return 0;
}
