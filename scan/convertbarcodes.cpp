// Conversion of the barcode stream into export lines. Lines are composed in
// fixed-width fields, so a record costs no allocation.
#include "convertbarcodes.h"

#include <string>

#include "scanmessages.h"
#include "scannerlink.h"

namespace {

// The quantity of a pending article never has more than five digits.
constexpr std::uint8_t kMaxDigits = 5;

// The record handlers take the lines' own type: the download's calls on
// its ExportLines (a final class) are direct, with no virtual call per line.
template <typename Lines>
void ClosePending(Lines& lines, PendingArticle& pending) {
  if (!pending.artikel15.IsBlank()) lines.Append(ComposeArticleLine(pending));
  if (pending.cijfers > 0) {
    pending.aantal.Blank();
    pending.cijfers = 0;
  }
}

template <typename Lines>
void HandleArticleRecord(Lines& out, PendingArticle& pending, const FixedText<kBufferSize>& barcode) {
  ClosePending(out, pending);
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

void HandleQuantityRecord(ErrorReporter* report, PendingArticle& pending, const FixedText<kBufferSize>& barcode) {
  if (pending.artikelen == 0) {
    if (report) report->ReportError(msg::kFirstIsQuantity);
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
    if (report) {
      report->ReportError(std::string(msg::kQuantityCapped) + std::string(pending.artikel15.View()) +
                          msg::kQuantityCappedAantal + std::string(pending.aantal.View()));
    }
    pending.aantal = "99999";
  }
}

// A quantity barcode is "AA" and a digit. "AA" with a letter or any other
// byte third is an article code that happens to start with AA (AAX1234567),
// and a letter must never become part of a quantity. "AA" alone keeps its
// old meaning: a digit that is a blank.
bool IsQuantity(const FixedText<kBufferSize>& barcode) {
  if (barcode.At(0) != 'A' || barcode.At(1) != 'A') return false;
  const char d = barcode.At(2);
  return (d >= '0' && d <= '9') || barcode.Length() == 2;
}

template <typename Lines>
void Convert(const FixedText<kBufferSize>& barcode, PendingArticle& pending, Lines& lines, ErrorReporter* report) {
  if (IsQuantity(barcode)) {
    HandleQuantityRecord(report, pending, barcode);
  } else {
    HandleArticleRecord(lines, pending, barcode);
  }
}

}  // namespace

bool IsQuantityRecord(const FixedText<kBufferSize>& barcode) { return IsQuantity(barcode); }

void ConvertRecord(const FixedText<kBufferSize>& barcode, PendingArticle& pending, ArticleLines& lines,
                   ErrorReporter* report) {
  Convert(barcode, pending, lines, report);
}

void ClosePendingArticle(ArticleLines& lines, PendingArticle& pending) { ClosePending(lines, pending); }

void ExportLines::Append(const FixedText<kRegelWidth>& regel) {
  const int c = file_.Add(regel.View());
  if (c == 0) {
    ++taken_;
    return;
  }
  complete_ = false;
  if (refused_++ == 0) report_.ReportError(msg::kBarcodeNotAdded + NumberText(c) + "|" + regel.ClippedString());
  lastRefusal_ = c;
}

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

bool ExportLines::Open() {
  if (const int c = file_.Open(kReadWriteDenyWrite); c != 0) {
    report_.ReportError(msg::kExportNotOpened + NumberText(c));
    return false;
  }
  opened_ = true;
  return true;
}

ConversionResult ExportLines::Close() {
  ConversionResult result;
  if (!opened_) {
    result.code = -9;
    result.complete = false;
    return result;
  }
  opened_ = false;
  // The close writes out the last lines; when that fails they are not in
  // the file, and the user must hear of it: in the one report of the
  // refused lines counted, when there are any.
  const int closeCode = file_.Close();
  if (closeCode != 0) complete_ = false;
  const std::string notSaved = closeCode != 0 ? msg::kExportNotSaved + NumberText(closeCode) : std::string();
  if (refused_ > 1) {
    report_.ReportError(msg::kMoreLinesNotAdded + NumberText(refused_ - 1) + msg::kMoreLinesNotAddedEnd +
                        NumberText(lastRefusal_) + (notSaved.empty() ? "" : "|" + notSaved));
  } else if (!notSaved.empty()) {
    report_.ReportError(notSaved);
  }
  result.complete = complete_;
  // Lines still in the write buffer when the close failed did not reach the file.
  result.lines = closeCode != 0 ? 0 : taken_;
  return result;
}

// A record the driver did not deliver cannot be written: the clerk must
// hear of it, and the export does not hold the whole download, so the
// scanner must not be erased.
void ReportUndelivered(ErrorReporter& report, std::int32_t index, std::int32_t count, std::int32_t n) {
  report.ReportError(msg::kBarcodeNotRead + NumberText(static_cast<long long>(index) + 1) + msg::kBarcodeNotReadOf +
                     NumberText(count) + msg::kBarcodeNotReadEnd + NumberText(n));
}

ConversionResult ConvertBarcodes(ScannerLink& link, std::int32_t count, TextFile& exportFile, ErrorReporter& report) {
  if (count <= 0) return ConversionResult();
  ExportLines out(exportFile, report);
  if (!out.Open()) return out.Close();
  PendingArticle pending;
  for (std::int32_t index = 0; index < count; ++index) {
    const BarcodeRecord record = FetchBarcode(link, index);
    if (record.count <= 0) {  // not delivered: skipped, the pending article stays
      ReportUndelivered(report, index, count, record.count);
      out.MarkIncomplete();
      continue;
    }
    Convert(record.text, pending, out, &report);
  }
  ClosePending(out, pending);
  ConversionResult result = out.Close();
  result.articles = pending.artikelen;
  return result;
}
