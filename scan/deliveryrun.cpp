// The delivery run: the acknowledgement, the settling of an open erase, and
// a delivery made again, a new one, or the erase of the booked scans.
#include "deliveryrun.h"

#include <algorithm>
#include <utility>

#include "bookedrun.h"
#include "bookedscans.h"
#include "lasterror.h"
#include "scanmessages.h"
#include "settingsfile.h"
#include "textfile.h"
#include "wholefile.h"

namespace {

// Tries to read the count after a clear: a read that fails now and then
// must not leave the erase unsettled.
constexpr int kRereadTries = 3;

ScanTexts Joined(const ScanTexts& first, const ScanTexts& then) {
  ScanTexts all = first;
  all.insert(all.end(), then.begin(), then.end());
  return all;
}

std::string CodeText(int code) { return NumberText(code) + " (" + ErrorTextFor(code) + ")"; }

}  // namespace

DeliveryRun::DeliveryRun(const DeliveryOptions& options, OsFile& os, ErrorReporter& report)
    : options_(options), os_(os), report_(report) {}

std::string DeliveryRun::StatePath() const {
  std::string path;
  if (os_.FullPath(kDeliveryStateFile, &path) != 0) path = kDeliveryStateFile;
  return path;
}

bool DeliveryRun::Commit() {
  const int c = WriteDeliveryState(os_, kDeliveryStateFile, kDeliveryStateSideFile, state_);
  if (c != 0) report_.ReportError(msg::kStateNotWritten + StatePath() + msg::kStateCode + CodeText(c));
  return c == 0;
}

std::int32_t DeliveryRun::Acknowledge(const std::string& exportName) {
  int code = 0;
  const StateRead read = ReadDeliveryState(os_, kDeliveryStateFile, &state_, &code);
  if (!options_.takeOver.empty() && (read == StateRead::Read || read == StateRead::Damaged)) {
    report_.ReportError(msg::kAlreadyDelivering + StatePath() + msg::kBookedAfterDeliveryEnd + msg::kNothingDone);
    return kLastErrorRefused;
  }
  switch (read) {
    case StateRead::Read:
      break;
    case StateRead::Missing:
      state_ = NewDeliveryState();  // written with the first delivery
      if (!options_.takeOver.empty()) return LoadTakeOver(exportName);
      break;
    case StateRead::Damaged:
      report_.ReportError(msg::kStateDamaged + StatePath() + msg::kStateDamagedEnd);
      return kLastErrorStateDamaged;
    case StateRead::Failed:
      report_.ReportError(msg::kStateNotRead + StatePath() + msg::kStateCode + CodeText(code));
      return kLastErrorIncomplete;
  }
  const std::string& mine = options_.delivered;
  if (state_.pending && mine == state_.pending->number) {
    // Booked by the till: its scans join the booked scans they followed.
    PendingDelivery booked = std::move(*state_.pending);
    state_.pending.reset();
    bool joined = false;
    for (BookedScans& set : state_.booked) {
      if (!joined && !booked.behind.empty() && !set.eraseBegun && set.scans == booked.behind) {
        set.scans = Joined(booked.behind, booked.scans);
        joined = true;
      }
    }
    if (!joined) state_.booked.push_back({Joined(booked.behind, booked.scans), false});
    state_.lastBooked = mine;
    return Commit() ? 0 : kLastErrorIncomplete;
  }
  if (mine == "0" || mine == state_.lastBooked) return 0;
  report_.ReportError(msg::kUnknownDelivery + mine + msg::kUnknownDeliveryIn + StatePath() + msg::kUnknownLastBooked +
                      (state_.lastBooked.empty() ? std::string(msg::kUnknownNone) : state_.lastBooked) +
                      msg::kUnknownOpen + (state_.pending ? state_.pending->number : std::string(msg::kUnknownNone)) +
                      msg::kUnknownDeliveryEnd);
  return kLastErrorUnknownDelivery;
}

namespace {

// True unless the OS says there is no such file.
bool FileIsThere(OsFile& os, const std::string& name) {
  OsFile::Handle handle = 0;
  const int code = os.OpenShared(name, 0x40, &handle);  // read access, every sharing allowed
  if (code == 0) static_cast<void>(os.CloseFile(handle));
  return code != kFileNotFound && code != kPathNotFound;
}

// The files of a 1.3 round that is not finished (the 1.3 example's names:
// an integration of its own has its own, and finishes its round first).
constexpr const char* kRoundOfOldFiles[] = {"BOEKING.TXT", "WISSEN.TXT", "NOG-WISSEN.txt", "GEBOEKT.NW~",
                                            "GEBOEKT.KP~"};

}  // namespace

// The first delivery run of a folder that booked with 1.3: the booked file
// is read now and set against the scanner in Deliver (TakeOver). Refused
// (-105) while a 1.3 round is still busy, or when the file cannot be read.
std::int32_t DeliveryRun::LoadTakeOver(const std::string& exportName) {
  for (const char* name : kRoundOfOldFiles) {
    if (!FileIsThere(os_, name)) continue;
    std::string path;
    if (os_.FullPath(name, &path) != 0) path = name;
    report_.ReportError(msg::kRoundOfOldBusy + path + msg::kRoundOfOldBusyEnd + msg::kNothingDone);
    return kLastErrorRefused;
  }
  BookedOptions booked;
  booked.run = BookedRun::Download;  // also refuses the export file itself, by whatever name
  booked.bookedFile = options_.takeOver;
  if (std::string refusal = LoadBookedBlocks(booked, exportName, os_, &takenOver_); !refusal.empty()) {
    report_.ReportError(refusal + msg::kNothingDone);
    return kLastErrorRefused;
  }
  return 0;
}

// The scanner set against the 1.3 booked file: the scans it covers become
// the state's booked scans, committed, and the booked file is renamed
// (".overgenomen"), so neither bookkeeping is read twice. A scanner that
// does not begin with them (-103) is left to a person, as 1.3 did: nothing
// is delivered, nothing erased, no state made. False then.
bool DeliveryRun::TakeOver(const ScanTexts& scanner, std::int32_t* lastError) {
  if (options_.takeOver.empty()) return true;
  const BookedCheck check = CheckBookedScans(takenOver_, scanner);
  if (check.match != BookedMatch::Begins) {
    report_.ReportError(NotBookedMessage(check, scanner.size()));
    *lastError = kLastErrorNotBooked;
    return false;
  }
  if (check.booked > 0) {
    state_.booked.push_back({ScanTexts(scanner.begin(), scanner.begin() + static_cast<long>(check.booked)), false});
  }
  if (!Commit()) {
    *lastError = kLastErrorIncomplete;
    return false;
  }
  const std::string name(Clip(options_.takeOver));
  std::string path;
  if (os_.FullPath(name, &path) != 0) path = name;
  const std::string renamed = path + ".overgenomen";
  if (const int c = os_.MoveOver(path, renamed); c != 0) {
    report_.ReportError(msg::kTakenOverNotRenamed + path + msg::kTakenOverNotRenamedTo + renamed + msg::kStateCode +
                        NumberText(c) + msg::kTakenOverNotRenamedEnd);
  }
  return true;
}

// Booked scans whose erase was begun by a run that was stopped before it
// knew the outcome. A scanner that does not begin with them says nothing
// (it may be another scanner): they stay, marked. One that begins with
// them is the case no program can decide on a scanner whose scans carry
// nothing to tell a new scan of the same article from the old one: a
// person answers, with the code of exactly this scanner's scans. False
// when the run ends here (*lastError set).
bool DeliveryRun::SettleOpenErase(const ScanTexts& scanner, std::int32_t* lastError) {
  std::size_t largest = 0;
  bool doubt = false;
  for (const BookedScans& set : state_.booked) {
    if (set.eraseBegun && BeginsWith(scanner, set.scans)) {
      largest = std::max(largest, set.scans.size());
      doubt = true;
    }
  }
  if (!doubt) return true;
  const std::string code = ScansCode(scanner);
  if (options_.answer == EraseAnswer::None || options_.answerCode != code) {
    report_.ReportError(msg::kEraseDoubt + NumberText(static_cast<long long>(largest)) + msg::kEraseDoubtScans +
                        code + msg::kEraseDoubtErased + code + msg::kEraseDoubtEnd);
    *lastError = kLastErrorEraseDoubt;
    return false;
  }
  // Not erased: the scans are booked and still there. Erased: the scans on
  // the scanner are new ones; the booked ones are gone.
  std::vector<BookedScans> kept;
  for (BookedScans& set : state_.booked) {
    if (set.eraseBegun && BeginsWith(scanner, set.scans)) {
      if (options_.answer == EraseAnswer::Erased) continue;
      set.eraseBegun = false;
    }
    kept.push_back(std::move(set));
  }
  state_.booked = std::move(kept);
  if (!Commit()) {
    *lastError = kLastErrorIncomplete;
    return false;
  }
  return true;
}

std::size_t DeliveryRun::LongestBookedStart(const ScanTexts& scanner, bool* found) const {
  std::size_t best = 0;
  *found = false;
  for (std::size_t i = 0; i < state_.booked.size(); ++i) {
    const BookedScans& set = state_.booked[i];
    if (set.eraseBegun || !BeginsWith(scanner, set.scans)) continue;
    if (!*found || set.scans.size() > state_.booked[best].scans.size()) best = i;
    *found = true;
  }
  return best;
}

bool DeliveryRun::WriteExport(const std::string& bytes, const std::string& exportPath) {
  const std::string side = SideFileName(exportPath);
  int c = WriteWholeFile(os_, side, bytes);
  if (c == 0) c = os_.MoveOver(side, exportPath);
  if (c != 0) report_.ReportError(msg::kExportNotSaved + NumberText(c));
  return c == 0;
}

std::int32_t DeliveryRun::DeliverAgain(const std::string& exportPath) {
  if (!WriteExport(state_.pending->exportBytes, exportPath)) return kLastErrorIncomplete;
  levering_ = state_.pending->number;
  return state_.pending->lines;
}

// The export file goes to its side name and onto the disk first; then the
// state records the delivery; only then does the file take the export
// file's name. A kill between any two steps leaves either no delivery, or
// a delivery the next run makes again.
std::int32_t DeliveryRun::DeliverNew(const ScanTexts& scanner, std::size_t booked, std::string exportBytes,
                                     std::int32_t lines, const std::string& exportPath) {
  const std::string side = SideFileName(exportPath);
  if (const int c = WriteWholeFile(os_, side, exportBytes); c != 0) {
    report_.ReportError(msg::kExportNotSaved + NumberText(c));
    return kLastErrorIncomplete;
  }
  PendingDelivery delivery;
  delivery.number = NextDeliveryNumber(state_);
  delivery.behind.assign(scanner.begin(), scanner.begin() + static_cast<long>(booked));
  delivery.scans.assign(scanner.begin() + static_cast<long>(booked), scanner.end());
  delivery.exportBytes = std::move(exportBytes);
  delivery.lines = lines;
  state_.pending = std::move(delivery);
  if (!Commit()) return kLastErrorIncomplete;
  if (const int c = os_.MoveOver(side, exportPath); c != 0) {
    report_.ReportError(msg::kExportNotSaved + NumberText(c));
    return kLastErrorIncomplete;
  }
  levering_ = state_.pending->number;
  return lines;
}

// The scanner holds exactly the booked scans of `set`: the erase is
// announced in the state, made, and settled by reading the count again on
// the same link. 0 means erased, whatever the clear answered.
std::int32_t DeliveryRun::EraseBooked(ScannerLink& link, std::size_t set) {
  state_.booked[set].eraseBegun = true;
  if (!Commit()) return kLastErrorIncomplete;
  const std::int32_t cleared = ClearScanner(link);
  std::int32_t left = link.Read();
  for (int tries = 1; left < 0 && tries < kRereadTries; ++tries) left = link.Read();
  if (left < 0) {
    // Unsettled: the next run settles it by what the scanner holds.
    report_.ReportError(msg::kReadFailed + NumberText(left));
    return left;
  }
  if (left == 0) {
    state_.booked.erase(state_.booked.begin() + static_cast<long>(set));
    // The scanner is empty and every scan is booked, whether or not the
    // state takes it: a state that keeps the erase open makes the next run
    // ask a person only if the scanner then begins with these scans again.
    static_cast<void>(Commit());
    return 0;
  }
  const ScannerRecords after = FetchAllRecords(link, left, report_);
  if (!after.complete) return kLastErrorIncomplete;  // unsettled, as above
  if (BeginsWith(after.texts, state_.booked[set].scans)) state_.booked[set].eraseBegun = false;
  report_.ReportError(msg::kClearFailed + NumberText(cleared) + msg::kBookedStayBooked);
  static_cast<void>(Commit());
  return kLastErrorNotErased;
}

std::int32_t DeliveryRun::Deliver(ScannerLink& link, std::int32_t count, const std::string& exportPath) {
  const ScannerRecords records = FetchAllRecords(link, count, report_);
  // A scan not read cannot be compared with the booked ones, and would be
  // missing from a delivery: nothing is done.
  if (!records.complete) return kLastErrorIncomplete;
  const ScanTexts& scanner = records.texts;
  std::int32_t lastError = 0;
  if (!TakeOver(scanner, &lastError)) return lastError;
  if (!SettleOpenErase(scanner, &lastError)) return lastError;

  bool dropped = false;
  if (state_.pending) {
    if (BeginsWith(scanner, Joined(state_.pending->behind, state_.pending->scans))) return DeliverAgain(exportPath);
    // The scanner no longer holds it (another scanner, or erased by hand):
    // the till never booked it, so it is dropped.
    state_.pending.reset();
    dropped = true;
  }
  bool found = false;
  const std::size_t set = LongestBookedStart(scanner, &found);
  const std::size_t booked = found ? state_.booked[set].scans.size() : 0;
  if (scanner.size() == booked) {
    if (!found) return !dropped || Commit() ? 0 : kLastErrorIncomplete;  // empty: nothing waits
    return EraseBooked(link, set);
  }
  ConvertedBytes converted = ConvertBehindBookedToBytes(scanner, BookedStart(scanner, booked), report_);
  if (converted.lines > 0) return DeliverNew(scanner, booked, std::move(converted.bytes), converted.lines, exportPath);
  // Scans that make no line (a lone quantity, a blank article, digits
  // right behind a booked article; each reported) are booked by scan
  // itself, so the scanner can still be erased.
  if (found) {
    state_.booked[set].scans = scanner;
  } else {
    state_.booked.push_back({scanner, false});
  }
  if (!Commit()) return kLastErrorIncomplete;
  return EraseBooked(link, found ? set : state_.booked.size() - 1);
}
