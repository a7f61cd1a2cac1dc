// The two runs behind the booked scans, once their options are read
// (scanoptions.h): the booked file loaded and checked before anything is
// done, the download behind the booked scans (the conversion phase of a
// /NAGEBOEKT run) and the guarded erase (/WISGEBOEKT). Their LastError
// codes are in lasterror.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bookedfile.h"
#include "scanoptions.h"
#include "osfile.h"
#include "reporterror.h"
#include "scannerlink.h"
#include "textfile.h"

// Reads and splits the booked file named by `options` into *blocks.
// Returns an empty text, or the refusal's report (without the closing
// "Deze start doet niets" line): the file cannot be read (missing,
// held, too long a name), is not made of blocks, or (for a download, whose
// export file `exportFileName` is about to be emptied) is the export file
// itself, by whatever name.
std::string LoadBookedBlocks(const BookedOptions& options, const std::string& exportFileName, OsFile& os,
                             std::vector<BookedBlock>* blocks);

// What an option run read and its result.
struct BookedRunResult {
  std::int32_t lastError = 0;     // the run's LastError
  std::int32_t recordsRead = -1;  // the scanner's record count (T); -1: not read
};

// The conversion phase of /NAGEBOEKT, after ReadScanner gave `count`
// records: fetches them all, checks that the scanner begins with the
// booked blocks, and converts the records behind them into `exportFile`
// (ConvertBehindBooked). LastError: the number of lines written; -100 when
// a record was not delivered or a line did not reach the file; -103 when
// the scanner does not begin with the booked scans (reported; the export
// file stays empty).
BookedRunResult DownloadBehindBooked(ScannerLink& link, std::int32_t count, const std::vector<BookedBlock>& blocks,
                                     TextFile& exportFile, ErrorReporter& report);

// /WISGEBOEKT on an open link: reads the scanner and erases it only when
// it holds exactly the booked scans, then resets the port. LastError: 0
// erased; the clear's failure (its code when negative, else -100); the
// read's error (no reset, as after a download's failed read); -100 for a
// record not delivered; -103 when it does not begin with the booked scans;
// -104 when new scans follow them (not reported: the caller's next round
// downloads them). The other cases but 0 and a failed read are reported
// here.
BookedRunResult GuardedErase(ScannerLink& link, const std::vector<BookedBlock>& blocks, ErrorReporter& report);
