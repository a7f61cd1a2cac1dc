// Conversion of the barcode stream into export lines. Lines are composed in
// fixed-width fields, so a record costs no allocation.
#include "convertbarcodes.h"

#include <string>

#include "scanmessages.h"
#include "scannerlink.h"

namespace {

// The quantity of a pending article never has more than five digits.
constexpr std::uint8_t kMaxDigits = 5;

// Where the conversion's lines and reports go, and what became of them.
// Of the lines the file refuses, the first is reported with its text;
// later ones (a disk that stays full refuses every line after it) are only
// counted, and reported once at the end, so the clerk does not have to
// close a box per line.
struct ExportLines {
  TextFile& file;
  ErrorReporter& report;
  bool complete = true;       // every line reached the file, every record was delivered
  std::int32_t refused = 0;   // lines the file refused
  int lastRefusal = 0;        // the code of the last refusal
};

void AppendLine(ExportLines& out, const FixedText<kRegelWidth>& regel) {
  const int c = out.file.Add(regel.View());
  if (c == 0) return;
  out.complete = false;
  if (out.refused++ == 0) out.report.ReportError(msg::kBarcodeNotAdded + NumberText(c) + "|" + regel.ClippedString());
  out.lastRefusal = c;
}

// Writes the pending article's line (a blank article has none) and forgets
// its quantity.
void ClosePendingArticle(ExportLines& out, PendingArticle& pending) {
  if (!pending.artikel15.IsBlank()) AppendLine(out, ComposeArticleLine(pending));
  if (pending.cijfers > 0) {
    pending.aantal.Blank();
    pending.cijfers = 0;
  }
}

void HandleArticleRecord(ExportLines& out, PendingArticle& pending, const FixedText<kBufferSize>& barcode) {
  ClosePendingArticle(out, pending);
  pending.artikel = barcode;
  // A CR or LF in a barcode (Code 128, full-ASCII Code 39, or frame bytes
  // pulled in by an oversized byte count) would split the article's line in
  // two and forge a line of the export file: it is written as a blank.
  // Every other byte is data and stays as scanned.
  pending.artikel.Replace('\r', ' ');
  pending.artikel.Replace('\n', ' ');
  pending.artikel15 = pending.artikel;
  ++pending.artikelen;
}

// The pending quantity's digits, without leading and trailing blanks,
// followed by `d`.
void AppendDigit(PendingArticle& pending, char d) {
  char digits[kMaxDigits + 1];
  const std::string_view kept = pending.aantal.Trimmed();
  std::size_t n = 0;
  for (; n < kept.size() && n < kMaxDigits; ++n) digits[n] = kept[n];
  digits[n++] = d;
  pending.aantal = std::string_view(digits, n);
}

void HandleQuantityRecord(ErrorReporter& report, PendingArticle& pending, const FixedText<kBufferSize>& barcode) {
  if (pending.artikelen == 0) {
    report.ReportError(msg::kFirstIsQuantity);
    return;
  }
  const char d = barcode.At(2);
  // The counter stops at its top instead of wrapping, so any number of
  // further digits leaves a capped quantity capped.
  if (pending.cijfers < 255) ++pending.cijfers;
  if (pending.cijfers == 1) {
    if (d == '0') {
      --pending.cijfers;  // a leading zero does not count
    } else {
      pending.aantal = std::string_view(&d, 1);
    }
  } else if (pending.cijfers <= kMaxDigits) {
    AppendDigit(pending, d);
  } else if (pending.cijfers == kMaxDigits + 1) {
    report.ReportError(std::string(msg::kQuantityCapped) + std::string(pending.artikel15.View()) +
                    msg::kQuantityCappedAantal + std::string(pending.aantal.View()));
    pending.aantal = "99999";
  }
}

// A quantity barcode is "AA" and a digit. "AA" with a letter or any other
// byte third is an article code that happens to start with AA (AAX1234567),
// and a letter must never become part of a quantity. "AA" alone keeps its
// old meaning: a digit that is a blank.
bool IsQuantityRecord(const FixedText<kBufferSize>& barcode) {
  if (barcode.At(0) != 'A' || barcode.At(1) != 'A') return false;
  const char d = barcode.At(2);
  return (d >= '0' && d <= '9') || barcode.Length() == 2;
}

// A record the driver did not deliver cannot be written: the clerk must
// hear of it, and the export does not hold the whole download, so the
// scanner must not be erased.
void ReportUndelivered(ExportLines& out, std::int32_t index, std::int32_t count, std::int32_t n) {
  out.complete = false;
  out.report.ReportError(msg::kBarcodeNotRead + NumberText(static_cast<long long>(index) + 1) + msg::kBarcodeNotReadOf +
                  NumberText(count) + msg::kBarcodeNotReadEnd + NumberText(n));
}

}  // namespace

FixedText<kRegelWidth> ComposeArticleLine(const PendingArticle& pending) {
  constexpr std::size_t kQuantityWidth = 10;  // the quantity stands right-aligned in 10 characters
  FixedText<kRegelWidth> regel;
  const std::size_t length = pending.artikel.Length();
  if (length <= 15) {
    regel.Put(0, pending.artikel15.View());
    if (pending.cijfers > 0) regel.PutRight(15, kQuantityWidth, pending.aantal.Clipped());
  } else {
    regel.Put(0, pending.artikel.View());  // its trailing blanks fall on blanks
    if (pending.cijfers > 0) {
      regel.Put(length, ";");
      regel.PutRight(length + 1, kQuantityWidth, pending.aantal.Clipped());
    } else {
      regel.Put(length, "; 1");
    }
  }
  return regel;
}

ConversionResult ConvertBarcodes(ScannerLink& link, std::int32_t count, TextFile& exportFile, ErrorReporter& report) {
  ConversionResult result;
  if (count <= 0) return result;

  if (const int c = exportFile.Open(kReadWriteDenyWrite); c != 0) {
    report.ReportError(msg::kExportNotOpened + NumberText(c));
    result.code = -9;
    result.complete = false;
    return result;
  }

  ExportLines out{exportFile, report};
  PendingArticle pending;
  for (std::int32_t index = 0; index < count; ++index) {
    const BarcodeRecord record = FetchBarcode(link, index);
    if (record.count <= 0) {  // not delivered: skipped, the pending article stays
      ReportUndelivered(out, index, count, record.count);
      continue;
    }
    if (IsQuantityRecord(record.text)) {
      HandleQuantityRecord(report, pending, record.text);
    } else {
      HandleArticleRecord(out, pending, record.text);
    }
  }
  ClosePendingArticle(out, pending);
  result.articles = pending.artikelen;

  // The close writes out the last lines; when that fails they are not in
  // the file, and the user must hear of it: in the one report of the
  // refused lines counted, when there are any.
  const int closeCode = exportFile.Close();
  if (closeCode != 0) out.complete = false;
  const std::string notSaved = closeCode != 0 ? msg::kExportNotSaved + NumberText(closeCode) : std::string();
  if (out.refused > 1) {
    report.ReportError(msg::kMoreLinesNotAdded + NumberText(out.refused - 1) + msg::kMoreLinesNotAddedEnd +
                       NumberText(out.lastRefusal) + (notSaved.empty() ? "" : "|" + notSaved));
  } else if (!notSaved.empty()) {
    report.ReportError(notSaved);
  }
  result.complete = out.complete;
  return result;
}
