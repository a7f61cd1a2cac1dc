// The scripted scanner of the unit tests.
#include "fake_scannerdriver.h"

#include <algorithm>
#include <cstring>

namespace {

// The record each model's scanner delivers around a barcode's text, written
// out here byte for byte rather than taken from the model table, so that a
// wrong frame in a table row fails the whole-run tests instead of moving
// with them. A model not listed gets the bare text.
struct DeliveredFrame {
  const char* model;
  std::string before;
  std::string after;
};

const DeliveredFrame kDeliveredFrames[] = {
    {"CS1504", std::string("\x01\x02", 2), std::string("\x11\x12\x13\x14", 4)},
    {"CS2000", std::string("\x01", 1), std::string()},
};

}  // namespace

// The text gets the frame of the row whose model equals `model`; with no matching row the record
// is the text alone.
void FakeScannerDriver::AddBarcode(const std::string& text) {
  std::string record = text;
  for (const DeliveredFrame& frame : kDeliveredFrames)
    if (model == frame.model) record = frame.before + text + frame.after;
  records.push_back(record);
}

// A dead run returns nullptr before anything else, leaving `load` unset and nothing added to
// `loads`; a failing library copies its `loadFailures` entry into `load`.
ScannerDriver* FakeScannerDriver::Load(const DriverLibraryInfo& library, LibraryLoad& load) {
  if (onCall) onCall();
  if (crash != nullptr && !crash->Live()) return nullptr;  // the process is dead: nothing happens
  const auto failure = loadFailures.find(library.fileName);
  const bool loaded = failure == loadFailures.end();
  if (!loaded) load = failure->second;
  loads.push_back(std::string(library.fileName) + (loaded ? " = loaded" : " = failed"));
  if (!loaded) return nullptr;
  // Libraries are kept by the address of their row, so every load of one row returns the same
  // driver object, made on its first successful load.
  std::unique_ptr<Library>& made = libraries_.made[&library];
  if (!made) made = std::make_unique<Library>(*this, library);
  return made.get();
}

// Only the library named by the attached model's table row answers; when FindScannerModel gives
// nullptr, no library is attached.
bool FakeScannerDriver::Attached(const DriverLibraryInfo& library) const {
  const ScannerModel* row = FindScannerModel(model);
  return row != nullptr && row->library == &library;
}

// rfind at position 0 tests only whether the line starts with `prefix`, so an empty prefix counts
// every call.
int FakeScannerDriver::CountCalls(const std::string& prefix) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

template <typename Body>
std::int32_t FakeScannerDriver::Call(const std::string& call, Body body) {
  // onCall runs before the crash check, so it fires even for a dead run's call.
  if (onCall) onCall();
  if (crash != nullptr && !crash->Live()) return -1;  // the process is dead: nothing happens
  // Every library method runs its work here, so the line in `calls` (and in `journal`, when set)
  // always holds the result the caller got.
  const std::int32_t result = body();
  std::string line = call + " = " + std::to_string(result);
  calls.push_back(line);
  if (journal) journal->push_back(line);
  return result;
}

std::int32_t FakeScannerDriver::Clear() {
  // This does not check which library called: any clear can erase. With a nonzero clearResult and
  // clearErasesAnyway false, the records stay.
  if (clearResult == 0 || clearErasesAnyway) {
    erased = true;
    records.clear();
  }
  return clearResult;
}

std::int32_t FakeScannerDriver::Init(const DriverLibraryInfo& library, std::int32_t portIndex) {
  // The port is 1-based and the index 0-based: port 1 answers only portIndex 0, and port 0 never
  // answers.
  const bool answers = Attached(library) && port > 0 && portIndex == port - 1;
  return answers ? 0 : initFailure;
}

std::int32_t FakeScannerDriver::Read(const DriverLibraryInfo& library) {
  if (!Attached(library)) return -1;
  // A set readResult replaces the count even when it disagrees with `records`, so GetRecord can be
  // asked for indexes that do not exist.
  if (readResult) return *readResult;
  return static_cast<std::int32_t>(records.size());
}

std::int32_t FakeScannerDriver::Get(const DriverLibraryInfo& library, char* buffer, std::int32_t index, std::int32_t maxLength) {
  // An unknown or skipped index returns 0 and leaves the buffer untouched.
  if (!Attached(library) || index < 0 || index >= static_cast<std::int32_t>(records.size()) || skipped.count(index))
    return 0;
  const std::string& record = records[static_cast<std::size_t>(index)];
  if (forcedWriteLength >= 0) {
    std::memcpy(buffer, record.data(), std::min(record.size(), static_cast<std::size_t>(forcedWriteLength)));
  } else {
    // A zero byte follows only when the record is shorter than the room. For a 6-byte record,
    // maxLength 10 gives 6 bytes then '\0'; maxLength 6 gives 6 bytes and no zero byte; maxLength
    // 0 or less copies nothing.
    const std::size_t room = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    const std::size_t n = std::min(record.size(), room);
    std::memcpy(buffer, record.data(), n);
    if (n < room) buffer[n] = '\0';
  }
  auto count = countOverride.find(index);
  // The count returned is the whole record's size unless overridden, even when fewer bytes were
  // copied.
  return count != countOverride.end() ? count->second : static_cast<std::int32_t>(record.size());
}

std::int32_t FakeScannerDriver::Library::Init(std::int32_t portIndex) {
  // The trace line is the row's exported name with its arguments, e.g. "csp2Init(2) = -1".
  return fake_.Call(row_.init + ("(" + std::to_string(portIndex) + ")"), [&] { return fake_.Init(row_, portIndex); });
}
std::int32_t FakeScannerDriver::Library::ReadData() {
  return fake_.Call(row_.read + std::string("()"), [&] { return fake_.Read(row_); });
}
std::int32_t FakeScannerDriver::Library::GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) {
  return fake_.Call(row_.get + ("(" + std::to_string(index) + ", " + std::to_string(maxLength) + ")"),
                    [&] { return fake_.Get(row_, buffer, index, maxLength); });
}
std::int32_t FakeScannerDriver::Library::ClearData() {
  return fake_.Call(row_.clear + std::string("()"), [&] { return fake_.Clear(); });
}
std::int32_t FakeScannerDriver::Library::Restore() {
  return fake_.Call(row_.restore + std::string("()"), [&] { return fake_.restoreResult; });
}
// Asked of a library without a power-down, it is recorded under a name
// that shows the mistake.
std::int32_t FakeScannerDriver::Library::PowerDown() {
  const char* name = row_.powerDown ? row_.powerDown : "(no power-down)";
  return fake_.Call(name + std::string("()"), [&] { return fake_.powerDownResult; });
}
