// FakeScannerDriver: a scripted scanner for tests, and the loader that
// hands out its two libraries. It answers as one model (a code of
// kScannerModels) on one port, through that model's library only; holds
// records byte for byte, can be told to return other byte counts, skip
// records or fail, and records every driver call in the trace form
// "csp2Init(2) = -1" (optionally also into a journal shared with the fake
// window, so a test sees the order of window and driver calls). A library
// can be made to fail its load with any LibraryLoad; loads are recorded
// apart, in `loads`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crash_point.h"
#include "scannerdriver.h"

class FakeScannerDriver : public DriverLoader, public Csp2Driver, public Csp32Driver {
 public:
  std::string model = "CS1504";              // the attached scanner: a code of kScannerModels
  std::int32_t port = 1;                     // COM port it answers on (1-based); 0: none
  std::vector<std::string> records;          // whole records as delivered, frame bytes included
  std::map<std::int32_t, std::int32_t> countOverride;  // index -> byte count returned
  std::set<std::int32_t> skipped;            // indexes that are not delivered
  std::optional<std::int32_t> readResult;    // replaces the number of records
  std::int32_t initFailure = -1;
  std::int32_t clearResult = 0;
  // The clear erases even when clearResult says it failed: an erase whose
  // answer was lost (the simulator's "fault cleared N").
  bool clearErasesAnyway = false;
  std::int32_t restoreResult = 0;
  std::int32_t powerDownResult = 0;
  // A faulty driver: writes this many bytes of each record whatever the
  // maximum length, with no zero byte after them (-1: behaves).
  std::int32_t forcedWriteLength = -1;

  std::map<DriverLibrary, LibraryLoad> loadFailures;  // libraries that cannot be used, and why
  std::vector<std::string> loads;              // "CSP2.dll = loaded" or "... = failed", in order
  std::vector<std::string> calls;              // every driver call, in order
  std::vector<std::string>* journal = nullptr; // also appended to, when set
  bool erased = false;                         // a clear call erased the scanner
  // When set, each call first asks it whether the run is still alive; a
  // dead run's calls return -1, do nothing and are not recorded.
  CrashPoint* crash = nullptr;
  // When set, called at the start of every call, so a test can look at
  // other state at that moment.
  std::function<void()> onCall;

  // Adds a record holding `text` as the attached model's scanner delivers
  // it, from literal frames (not from the model table): CS1504 "\x01\x02"
  // before and "\x11\x12\x13\x14" after, CS2000 "\x01" before.
  void AddBarcode(const std::string& text);

  // Calls whose trace line starts with `prefix` (e.g. "csp2Init(").
  int CountCalls(const std::string& prefix) const;

  Csp2Driver* LoadCsp2(LibraryLoad& load) override;
  Csp32Driver* LoadCsp32(LibraryLoad& load) override;

  std::int32_t cspInit(std::int32_t portIndex) override;
  std::int32_t cspReadData() override;
  std::int32_t cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) override;
  std::int32_t cspClearBarCodes() override;
  std::int32_t cspRestore() override;
  std::int32_t cspPowerDown() override;
  std::int32_t csp2Init(std::int32_t portIndex) override;
  std::int32_t csp2ReadData() override;
  std::int32_t csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) override;
  std::int32_t csp2ClearData() override;
  std::int32_t csp2Restore() override;

 private:
  // Runs one driver call's `body` and records "call = result"; a dead run's
  // call does neither and returns -1.
  template <typename Body>
  std::int32_t Call(const std::string& call, Body body);
  bool Load(DriverLibrary library, LibraryLoad& load);
  bool Attached(DriverLibrary library) const;
  std::int32_t Init(DriverLibrary library, std::int32_t portIndex);
  std::int32_t Read(DriverLibrary library);
  std::int32_t Get(DriverLibrary library, char* buffer, std::int32_t index, std::int32_t maxLength);
  std::int32_t Clear();
};
