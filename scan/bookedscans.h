// The scanner's records set against the booked scans: whether the scanner
// begins with exactly what was booked (by content: each booking's range of
// records, converted as a run of its own, gives the very bytes booked), and
// the conversion of the records behind them as a range of their own, as
// if the scanner had been erased after the booking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bookedfile.h"
#include "convertbarcodes.h"
#include "fixedtext.h"
#include "reporterror.h"
#include "scannerlink.h"
#include "textfile.h"

// Every record of the scanner, fetched in order.
struct ScannerRecords {
  std::vector<FixedText<kBufferSize>> texts;  // the records delivered, in order
  bool complete = true;                       // every record was delivered
};

// Fetches records 0 to `count` - 1. Each record the driver does not deliver
// is reported as the download reports it ("Barcode 3 van 6 kon niet worden
// gelezen. Fout: 0") and makes the result not complete.
ScannerRecords FetchAllRecords(ScannerLink& link, std::int32_t count, ErrorReporter& report);

// The export bytes of records [first, end) converted as a run of their
// own, as a download of just these records writes them (each line without
// its trailing blanks, then CR LF). Nothing is reported.
std::string RangeBytes(const std::vector<FixedText<kBufferSize>>& records, std::size_t first, std::size_t end);

// How the scanner's records stand to the booked blocks.
enum class BookedMatch {
  Begins,  // the scanner begins with every booked block
  Fewer,   // it holds fewer records than a block covers
  Differs, // a block's records convert to other bytes than were booked
};

struct BookedCheck {
  BookedMatch match = BookedMatch::Begins;
  std::size_t booked = 0;      // Begins: the records the blocks cover (B); else those before the failing block
  std::int64_t bookedCount = 0;  // Fewer: the records the blocks claim as far as known
  std::size_t block = 0;       // Fewer, Differs: the failing block, from 1
  // The last booked article as its booking left it (digits included), for
  // a quantity that comes right behind the booked records.
  PendingArticle lastArticle;
  bool hasLastArticle = false;  // a block holds an article that is not blank
};

// Sets `records` against `blocks`, in order: block 1 covers records from
// 0, each next block starts where the one before ended. A block with a
// count covers that many records, which must convert to its bytes; a "*"
// block covers the largest number of records that converts to its bytes.
BookedCheck CheckBookedScans(const std::vector<BookedBlock>& blocks,
                             const std::vector<FixedText<kBufferSize>>& records);

// The report of a check that did not begin with the booked scans (-103),
// of `total` records.
std::string NotBookedMessage(const BookedCheck& check, std::size_t total);

// Converts records [check.booked, end) into `exportFile` as a download of
// just these records would, with one difference: quantity records at the
// very start belong to the last booked article. They are not written;
// one report names that article, its booked quantity and what the new
// digits would make of it, so a person can correct the booking. (Without a
// booked article they are reported as any leading quantity.) Nothing to
// convert: the file is not opened and stays empty.
ConversionResult ConvertBehindBooked(const std::vector<FixedText<kBufferSize>>& records, const BookedCheck& check,
                                     TextFile& exportFile, ErrorReporter& report);

// The check of a scanner whose first `booked` records are booked (the
// delivery run's booked scans): CheckBookedScans's result for blocks that
// cover exactly those records.
BookedCheck BookedStart(const std::vector<FixedText<kBufferSize>>& records, std::size_t booked);

// The export bytes of the records behind check.booked, converted as
// ConvertBehindBooked converts them into a file (the same reports, the
// same lines), and their number of lines.
struct ConvertedBytes {
  std::string bytes;
  std::int32_t lines = 0;
};
ConvertedBytes ConvertBehindBookedToBytes(const std::vector<FixedText<kBufferSize>>& records,
                                          const BookedCheck& check, ErrorReporter& report);
