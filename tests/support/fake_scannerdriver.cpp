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

void FakeScannerDriver::AddBarcode(const std::string& text) {
  std::string record = text;
  for (const DeliveredFrame& frame : kDeliveredFrames)
    if (model == frame.model) record = frame.before + text + frame.after;
  records.push_back(record);
}

bool FakeScannerDriver::Load(DriverLibrary library, LibraryLoad& load) {
  if (onCall) onCall();
  if (crash != nullptr && !crash->Live()) return false;  // the process is dead: nothing happens
  const auto failure = loadFailures.find(library);
  const bool loaded = failure == loadFailures.end();
  if (!loaded) load = failure->second;
  loads.push_back(std::string(LibraryInfo(library).fileName) + (loaded ? " = loaded" : " = failed"));
  return loaded;
}

Csp2Driver* FakeScannerDriver::LoadCsp2(LibraryLoad& load) {
  return Load(DriverLibrary::Csp2, load) ? this : nullptr;
}
Csp32Driver* FakeScannerDriver::LoadCsp32(LibraryLoad& load) {
  return Load(DriverLibrary::Csp32, load) ? this : nullptr;
}

bool FakeScannerDriver::Attached(DriverLibrary library) const {
  const ScannerModel* row = FindScannerModel(model);
  return row != nullptr && row->library == library;
}

int FakeScannerDriver::CountCalls(const std::string& prefix) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

template <typename Body>
std::int32_t FakeScannerDriver::Call(const std::string& call, Body body) {
  if (onCall) onCall();
  if (crash != nullptr && !crash->Live()) return -1;  // the process is dead: nothing happens
  const std::int32_t result = body();
  std::string line = call + " = " + std::to_string(result);
  calls.push_back(line);
  if (journal) journal->push_back(line);
  return result;
}

std::int32_t FakeScannerDriver::Clear() {
  if (clearResult == 0 || clearErasesAnyway) erased = true;
  return clearResult;
}

std::int32_t FakeScannerDriver::Init(DriverLibrary library, std::int32_t portIndex) {
  const bool answers = Attached(library) && port > 0 && portIndex == port - 1;
  return answers ? 0 : initFailure;
}

std::int32_t FakeScannerDriver::Read(DriverLibrary library) {
  if (!Attached(library)) return -1;
  if (readResult) return *readResult;
  return static_cast<std::int32_t>(records.size());
}

std::int32_t FakeScannerDriver::Get(DriverLibrary library, char* buffer, std::int32_t index, std::int32_t maxLength) {
  if (!Attached(library) || index < 0 || index >= static_cast<std::int32_t>(records.size()) || skipped.count(index))
    return 0;
  const std::string& record = records[static_cast<std::size_t>(index)];
  if (forcedWriteLength >= 0) {
    std::memcpy(buffer, record.data(), std::min(record.size(), static_cast<std::size_t>(forcedWriteLength)));
  } else {
    const std::size_t room = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    const std::size_t n = std::min(record.size(), room);
    std::memcpy(buffer, record.data(), n);
    if (n < room) buffer[n] = '\0';
  }
  auto count = countOverride.find(index);
  return count != countOverride.end() ? count->second : static_cast<std::int32_t>(record.size());
}

std::int32_t FakeScannerDriver::cspInit(std::int32_t portIndex) {
  return Call("cspInit(" + std::to_string(portIndex) + ")", [&] { return Init(DriverLibrary::Csp32, portIndex); });
}
std::int32_t FakeScannerDriver::cspReadData() {
  return Call("cspReadData()", [&] { return Read(DriverLibrary::Csp32); });
}
std::int32_t FakeScannerDriver::cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) {
  return Call("cspGetBarcode(" + std::to_string(index) + ", " + std::to_string(maxLength) + ")",
              [&] { return Get(DriverLibrary::Csp32, buffer, index, maxLength); });
}
std::int32_t FakeScannerDriver::cspClearBarCodes() {
  return Call("cspClearBarCodes()", [&] { return Clear(); });
}
std::int32_t FakeScannerDriver::cspRestore() {
  return Call("cspRestore()", [&] { return restoreResult; });
}
std::int32_t FakeScannerDriver::cspPowerDown() {
  return Call("cspPowerDown()", [&] { return powerDownResult; });
}

std::int32_t FakeScannerDriver::csp2Init(std::int32_t portIndex) {
  return Call("csp2Init(" + std::to_string(portIndex) + ")", [&] { return Init(DriverLibrary::Csp2, portIndex); });
}
std::int32_t FakeScannerDriver::csp2ReadData() {
  return Call("csp2ReadData()", [&] { return Read(DriverLibrary::Csp2); });
}
std::int32_t FakeScannerDriver::csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) {
  return Call("csp2GetPacket(" + std::to_string(index) + ", " + std::to_string(maxLength) + ")",
              [&] { return Get(DriverLibrary::Csp2, buffer, index, maxLength); });
}
std::int32_t FakeScannerDriver::csp2ClearData() {
  return Call("csp2ClearData()", [&] { return Clear(); });
}
std::int32_t FakeScannerDriver::csp2Restore() {
  return Call("csp2Restore()", [&] { return restoreResult; });
}
