// The booked scans against the scanner's records, and the conversion of
// the records behind them.
#include "bookedscans.h"

#include <algorithm>

#include "scanmessages.h"

namespace {

// A conversion's lines as the bytes TextFile::Add writes for them: the line
// up to its last character that is not a blank, then CR LF.
class ByteLines final : public ArticleLines {
 public:
  void Append(const FixedText<kRegelWidth>& regel) override {
    bytes.append(regel.Clipped());
    bytes.append("\r\n");
  }
  std::string bytes;
};

// The article a booking ends with, as it was booked: its digits, before
// the end of the records closed it.
struct RangeEnd {
  std::string bytes;
  PendingArticle pending;
};

RangeEnd ConvertRange(const std::vector<FixedText<kBufferSize>>& records, std::size_t first, std::size_t end) {
  ByteLines lines;
  PendingArticle pending;
  for (std::size_t i = first; i < end; ++i) ConvertRecord(records[i], pending, lines, nullptr);
  const PendingArticle atEnd = pending;
  ClosePendingArticle(lines, pending);
  return {std::move(lines.bytes), atEnd};
}

// The largest n such that records [first, first + n) convert to `bytes`,
// or -1 when none does. The lines of the articles already closed only
// grow, so the search ends once they are no longer the start of `bytes`.
long long LargestMatchingRun(const std::vector<FixedText<kBufferSize>>& records, std::size_t first,
                             const std::string& bytes, PendingArticle* atEnd) {
  ByteLines lines;
  PendingArticle pending;
  long long found = -1;
  for (std::size_t i = first;; ++i) {
    if (bytes.compare(0, lines.bytes.size(), lines.bytes) != 0 || lines.bytes.size() > bytes.size()) break;
    ByteLines last;
    PendingArticle closing = pending;
    ClosePendingArticle(last, closing);
    if (lines.bytes.size() + last.bytes.size() == bytes.size() &&
        bytes.compare(lines.bytes.size(), last.bytes.size(), last.bytes) == 0) {
      found = static_cast<long long>(i - first);
      *atEnd = pending;
    }
    if (i == records.size()) break;
    ConvertRecord(records[i], pending, lines, nullptr);
  }
  return found;
}

// The quantity of a pending article as its line shows it: its digits, or
// "geen".
std::string QuantityText(const PendingArticle& article) {
  if (article.cijfers == 0) return msg::kNoQuantity;
  return std::string(article.aantal.Trimmed());
}

}  // namespace

ScannerRecords FetchAllRecords(ScannerLink& link, std::int32_t count, ErrorReporter& report) {
  ScannerRecords records;
  if (count <= 0) return records;
  // A driver may claim far more records than it delivers: room is made
  // for those that come, not for the count.
  records.texts.reserve(static_cast<std::size_t>(std::min<std::int32_t>(count, 65536)));
  for (std::int32_t index = 0; index < count; ++index) {
    const BarcodeRecord record = FetchBarcode(link, index);
    if (record.count <= 0) {
      ReportUndelivered(report, index, count, record.count);
      records.complete = false;
      continue;
    }
    records.texts.push_back(record.text);
  }
  return records;
}

std::string RangeBytes(const std::vector<FixedText<kBufferSize>>& records, std::size_t first, std::size_t end) {
  return ConvertRange(records, first, end).bytes;
}

BookedCheck CheckBookedScans(const std::vector<BookedBlock>& blocks,
                             const std::vector<FixedText<kBufferSize>>& records) {
  BookedCheck check;
  std::size_t at = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const BookedBlock& block = blocks[b];
    check.block = b + 1;
    check.booked = at;
    PendingArticle atEnd;
    if (block.count) {
      const std::size_t count = static_cast<std::size_t>(*block.count);
      check.bookedCount = static_cast<std::int64_t>(at) + *block.count;
      if (count > records.size() - at) {
        check.match = BookedMatch::Fewer;
        for (std::size_t later = b + 1; later < blocks.size(); ++later)
          check.bookedCount += blocks[later].count.value_or(0);
        return check;
      }
      RangeEnd range = ConvertRange(records, at, at + count);
      if (range.bytes != block.bytes) {
        check.match = BookedMatch::Differs;
        return check;
      }
      atEnd = range.pending;
      at += count;
    } else {
      const long long run = LargestMatchingRun(records, at, block.bytes, &atEnd);
      if (run < 0) {
        check.match = BookedMatch::Differs;
        return check;
      }
      at += static_cast<std::size_t>(run);
    }
    if (atEnd.artikelen > 0) {
      check.lastArticle = atEnd;
      check.hasLastArticle = !atEnd.artikel15.IsBlank();
    }
  }
  check.booked = at;
  check.bookedCount = static_cast<std::int64_t>(at);
  check.block = 0;
  return check;
}

std::string NotBookedMessage(const BookedCheck& check, std::size_t total) {
  if (check.match == BookedMatch::Fewer) {
    return msg::kFewerThanBooked + NumberText(check.bookedCount) + msg::kInScanner +
           NumberText(static_cast<long long>(total)) + msg::kNothingErasedOrBooked;
  }
  return msg::kNotTheBooked + NumberText(static_cast<long long>(check.block)) + msg::kNotTheBookedEnd +
         msg::kNothingErasedOrBooked;
}

namespace {

// Converts records [check.booked, end) into `out`; see ConvertBehindBooked.
// Returns the articles met.
std::int32_t ConvertBehind(const std::vector<FixedText<kBufferSize>>& records, const BookedCheck& check,
                           ArticleLines& out, ErrorReporter& report) {
  std::size_t i = check.booked;
  if (check.hasLastArticle) {
    // The digits right behind the booking would have gone to its last
    // article; that line is booked already, so they are shown, not written.
    PendingArticle wouldBe = check.lastArticle;
    ByteLines none;
    bool anyDigit = false;
    for (; i < records.size() && IsQuantityRecord(records[i]); ++i) {
      ConvertRecord(records[i], wouldBe, none, nullptr);
      anyDigit = true;
    }
    if (anyDigit) {
      report.ReportError(msg::kQuantityAfterBooked + check.lastArticle.artikel.ClippedString() +
                         msg::kBookedQuantity + QuantityText(check.lastArticle) + msg::kWouldBeQuantity +
                         QuantityText(wouldBe) + msg::kWouldBeQuantityEnd);
    }
  }
  PendingArticle pending;
  for (; i < records.size(); ++i) ConvertRecord(records[i], pending, out, &report);
  ClosePendingArticle(out, pending);
  return pending.artikelen;
}

// Counts the lines it takes.
class CountedByteLines final : public ArticleLines {
 public:
  void Append(const FixedText<kRegelWidth>& regel) override {
    bytes.Append(regel);
    ++lines;
  }
  ByteLines bytes;
  std::int32_t lines = 0;
};

}  // namespace

ConversionResult ConvertBehindBooked(const std::vector<FixedText<kBufferSize>>& records, const BookedCheck& check,
                                     TextFile& exportFile, ErrorReporter& report) {
  if (check.booked >= records.size()) return ConversionResult();
  ExportLines out(exportFile, report);
  if (!out.Open()) return out.Close();
  const std::int32_t articles = ConvertBehind(records, check, out, report);
  ConversionResult result = out.Close();
  result.articles = articles;
  return result;
}

BookedCheck BookedStart(const std::vector<FixedText<kBufferSize>>& records, std::size_t booked) {
  BookedCheck check;
  check.booked = booked;
  check.bookedCount = static_cast<std::int64_t>(booked);
  if (booked > 0) {
    const RangeEnd end = ConvertRange(records, 0, booked);
    if (end.pending.artikelen > 0) {
      check.lastArticle = end.pending;
      check.hasLastArticle = !end.pending.artikel15.IsBlank();
    }
  }
  return check;
}

ConvertedBytes ConvertBehindBookedToBytes(const std::vector<FixedText<kBufferSize>>& records,
                                          const BookedCheck& check, ErrorReporter& report) {
  if (check.booked >= records.size()) return ConvertedBytes();
  CountedByteLines out;
  ConvertBehind(records, check, out, report);
  return {std::move(out.bytes.bytes), out.lines};
}
