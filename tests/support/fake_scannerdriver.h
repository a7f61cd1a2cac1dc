// FakeScannerDriver: a scripted scanner for tests, and the loader that
// hands out every library of the model table over it. It answers as one
// model (a code of kScannerModels) on one port, through that model's
// library only; holds records byte for byte, can be told to return other
// byte counts, skip records or fail, and records every driver call under
// the exported name its library's row gives, in the trace form
// "csp2Init(2) = -1" (optionally also into a journal shared with the fake
// window, so a test sees the order of window and driver calls). A library
// can be made to fail its load with any LibraryLoad; loads are recorded
// apart, in `loads`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crash_point.h"
#include "scannerdriver.h"

class FakeScannerDriver : public DriverLoader {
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

  std::map<std::string, LibraryLoad> loadFailures;  // libraries (by file name) that cannot be used, and why
  std::vector<std::string> loads;              // "CSP2.dll = loaded" or "... = failed", in order
  std::vector<std::string> calls;              // every driver call, in order
  std::vector<std::string>* journal = nullptr; // also appended to, when set
  bool erased = false;                         // a clear call erased the scanner (and emptied `records`)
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

  // Hands out `library` over this scanner (the same driver at every load),
  // or nullptr with its entry of `loadFailures`.
  ScannerDriver* Load(const DriverLibraryInfo& library, LibraryLoad& load) override;

 private:
  // One library's functions over the fake's scanner, recorded under the
  // names of its row.
  class Library final : public ScannerDriver {
   public:
    Library(FakeScannerDriver& fake, const DriverLibraryInfo& row) : fake_(fake), row_(row) {}
    std::int32_t Init(std::int32_t portIndex) override;
    std::int32_t ReadData() override;
    std::int32_t GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) override;
    std::int32_t ClearData() override;
    std::int32_t Restore() override;
    std::int32_t PowerDown() override;

   private:
    FakeScannerDriver& fake_;
    const DriverLibraryInfo& row_;
  };

  // The libraries handed out, made at their first load. They belong to
  // this fake: assigning another fake's script to it keeps them (and the
  // links over them) pointing here.
  class Libraries {
   public:
    Libraries() = default;
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) { return *this; }
    std::map<const DriverLibraryInfo*, std::unique_ptr<Library>> made;
  };

  // Runs one driver call's `body` and records "call = result"; a dead run's
  // call does neither and returns -1.
  template <typename Body>
  std::int32_t Call(const std::string& call, Body body);
  bool Attached(const DriverLibraryInfo& library) const;
  std::int32_t Init(const DriverLibraryInfo& library, std::int32_t portIndex);
  std::int32_t Read(const DriverLibraryInfo& library);
  std::int32_t Get(const DriverLibraryInfo& library, char* buffer, std::int32_t index, std::int32_t maxLength);
  std::int32_t Clear();

  Libraries libraries_;
};
