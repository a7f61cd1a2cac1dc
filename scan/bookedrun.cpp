// The download behind the booked scans and the guarded erase.
#include "bookedrun.h"

#include "bookedscans.h"
#include "lasterror.h"
#include "runlock.h"
#include "scanmessages.h"

std::string LoadBookedBlocks(const BookedOptions& options, const std::string& exportFileName, OsFile& os,
                             std::vector<BookedBlock>* blocks) {
  // Trailing blanks are no part of a name; a name too long is refused (45)
  // by FullPath, never cut to name another file.
  const std::string name(Clip(options.bookedFile));
  std::string path;
  int code = os.FullPath(name, &path);
  if (code != 0) path = name;
  if (code == 0 && options.run == BookedRun::Download) {
    // The export file is emptied at the start of the download: were it the
    // booked file, the bookings would be gone before they were read.
    std::string exportPath;
    if (os.FullPath(exportFileName, &exportPath) != 0) exportPath = exportFileName;
    const bool sameFile = RunLockKey(FileLockName("", path, os)) == RunLockKey(FileLockName("", exportPath, os));
    if (sameFile) return msg::kBookedIsExport + path;
  }
  std::string bytes;
  if (code == 0) code = ReadBookedFile(os, path, &bytes);
  if (code != 0) {
    return msg::kBookedFileNotRead + path + msg::kBookedFileNotReadCode + NumberText(code) + " (" +
           ErrorTextFor(code) + ")";
  }
  std::string problem;
  if (!ParseBookedFile(bytes, blocks, &problem)) return msg::kBookedFileMalformed + path + problem;
  return std::string();
}

BookedRunResult DownloadBehindBooked(ScannerLink& link, std::int32_t count, const std::vector<BookedBlock>& blocks,
                                     TextFile& exportFile, ErrorReporter& report) {
  BookedRunResult result;
  result.recordsRead = count;
  const ScannerRecords records = FetchAllRecords(link, count, report);
  if (!records.complete) {
    // A booked record that cannot be read cannot be compared, and a new one
    // would be missing from the export: nothing is written.
    result.lastError = kLastErrorIncomplete;
    return result;
  }
  const BookedCheck check = CheckBookedScans(blocks, records.texts);
  if (check.match != BookedMatch::Begins) {
    report.ReportError(NotBookedMessage(check, records.texts.size()));
    result.lastError = kLastErrorNotBooked;
    return result;
  }
  const ConversionResult converted = ConvertBehindBooked(records.texts, check, exportFile, report);
  result.lastError = converted.complete ? converted.lines : kLastErrorIncomplete;
  return result;
}

BookedRunResult GuardedErase(ScannerLink& link, const std::vector<BookedBlock>& blocks, ErrorReporter& report) {
  BookedRunResult result;
  const std::int32_t count = ReadScanner(link, report);
  if (count < 0) {
    result.lastError = count;
    return result;
  }
  result.recordsRead = count;
  const ScannerRecords records = FetchAllRecords(link, count, report);
  const BookedCheck check = records.complete ? CheckBookedScans(blocks, records.texts) : BookedCheck();
  if (!records.complete) {
    result.lastError = kLastErrorIncomplete;  // a record not read cannot be compared: nothing erased
  } else if (check.match != BookedMatch::Begins) {
    report.ReportError(NotBookedMessage(check, records.texts.size()));
    result.lastError = kLastErrorNotBooked;
  } else if (check.booked < records.texts.size()) {
    // Not a fault: scans taken since the download. The caller downloads
    // them in its next round; no box holds it up until someone clicks it.
    result.lastError = kLastErrorNewBehindBooked;
  } else if (const std::int32_t cleared = ClearScanner(link); cleared != 0) {
    report.ReportError(msg::kClearFailed + NumberText(cleared));
    result.lastError = NotErasedResult(cleared);
  } else {
    result.lastError = 0;
  }
  ResetPort(link, report);
  return result;
}
