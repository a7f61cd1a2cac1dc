// The delivery run: scan.exe [exportfile] /GELEVERD:<number>.
//
// scan keeps the bookkeeping of what the till booked (deliverystate.h); the
// till only passes back the number of the last delivery it booked. A run:
//   1. takes the number: the delivery waiting under it is booked now, and
//      committed to the state before anything else (Acknowledge);
//   2. reads every scan of the scanner (the phases before the conversion);
//   3. settles an erase a killed run left open, by what the scanner holds;
//   4. delivers the waiting delivery again, byte for byte, under its number,
//      when the scanner still holds it; or erases the booked scans, when the
//      scanner holds exactly them (checked right before the clear, verified
//      by reading the count again after it); or makes a new delivery of the
//      scans behind the booked ones: the export file under a side name, put
//      on the disk, then the state with the delivery, then the side file
//      moved over the export file (Deliver).
// Its LastError: above 0, the lines of the delivery whose number is
// Levering; 0, the scanner is read empty and nothing waits; below 0,
// nothing to import now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bookedfile.h"
#include "deliverystate.h"
#include "osfile.h"
#include "reporterror.h"
#include "scannerlink.h"
#include "scanoptions.h"

class DeliveryRun {
 public:
  // `options` are the command line's delivery options (given, not refused).
  DeliveryRun(const DeliveryOptions& options, OsFile& os, ErrorReporter& report);

  // Reads the state and takes the number passed. Returns 0 to go on, or
  // the run's LastError when it must end here (reported): -106 a damaged
  // state, -107 a number the state does not know, -100 a state that could
  // not be read or could not take the acknowledgement. With /OVERNEMEN it
  // reads the 1.3 booked file instead (-105 when it cannot be taken over:
  // the folder delivers already, a 1.3 round is still busy, or the file
  // cannot be read or is `exportName`).
  std::int32_t Acknowledge(const std::string& exportName);

  // After ReadScanner gave `count` (0 or more) on the open `link`: the
  // rest of the run, into the export file `exportPath` (a full path).
  // Returns the run's LastError; when above 0, Levering() is the number of
  // the delivery the export file now holds.
  std::int32_t Deliver(ScannerLink& link, std::int32_t count, const std::string& exportPath);

  const std::string& Levering() const { return levering_; }

 private:
  bool Commit();
  std::int32_t LoadTakeOver(const std::string& exportName);
  bool TakeOver(const ScanTexts& scanner, std::int32_t* lastError);
  bool SettleOpenErase(const ScanTexts& scanner, std::int32_t* lastError);
  std::int32_t DeliverAgain(const std::string& exportPath);
  std::int32_t DeliverNew(const ScanTexts& scanner, std::size_t booked, std::string exportBytes,
                          std::int32_t lines, const std::string& exportPath);
  std::int32_t EraseBooked(ScannerLink& link, std::size_t set);
  bool WriteExport(const std::string& bytes, const std::string& exportPath);
  std::size_t LongestBookedStart(const ScanTexts& scanner, bool* found) const;
  std::string StatePath() const;

  const DeliveryOptions& options_;
  OsFile& os_;
  ErrorReporter& report_;
  DeliveryState state_;
  std::string levering_;
  std::vector<BookedBlock> takenOver_;  // the 1.3 booked file's blocks, with /OVERNEMEN
};
