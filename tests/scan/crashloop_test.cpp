// Crash loops over whole scan runs: a download and a delete run are stopped
// dead after each OS call in turn (file, settings and driver calls alike),
// as a kill or a power cut would stop them: nothing after that call
// happens, and lines still in the write buffer never reach the file. Each
// starts from what an earlier good run left: LastError=22 beside its whole
// export. After every stop, what the consuming application reads must be
// true: a positive LastError counts a download that DOWNLOAD.TXT holds
// whole, and a delete run's 0 means the scanner was erased. And scan.ini is
// whole: as it was before one of the run's settings writes or after it,
// never the empty file that a profile call leaves between cutting the file
// and writing it anew (the settings store counts those as two calls, so
// the loop stops a run between them).
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "crash_point.h"
#include "full_disk.h"
#include "scan_fixture.h"

namespace {

// What a stopped run left for the consuming application.
struct Left {
  std::string lastError;
  std::string exportBytes;
  bool erased = false;
  int calls = 0;  // OS calls that happened
  std::string settingsFile;  // scan.ini as a whole (MemoryProfileStore::Dump)
  std::vector<std::string> settingsStates;  // every whole state scan.ini was left in, the first one included
};

class CrashLoopTest : public ScanTest {
 protected:
  // One run from the earlier run's state, stopped dead after
  // `allowedCalls` OS calls (negative: never stopped); `setup` changes the
  // driver first.
  Left RunUntil(int allowedCalls, bool silent, const std::string& parameters,
                const std::function<void(FakeScannerDriver&)>& setup = nullptr, FullDisk* disk = nullptr) {
    StartFromEarlierRun(silent);
    if (setup) setup(driver);
    files.fullDisk = disk;
    store.fullDisk = disk;
    CrashPoint crash(allowedCalls);
    files.crash = &crash;
    store.crash = &crash;
    driver.crash = &crash;
    const std::string before = store.Dump(kIni);
    RunProgram(parameters);
    std::vector<std::string> states = store.History(kIni);
    states.insert(states.begin(), before);
    return {Setting("LastError"), ExportFile(), driver.erased, crash.Calls(), store.Dump(kIni), states};
  }

  // scan.ini after a stop is one of the whole states of the run that was
  // not stopped: as before one of its writes, or as after it.
  static void ExpectWholeSettingsFile(const Left& left, const Left& clean) {
    EXPECT_NE(std::find(clean.settingsStates.begin(), clean.settingsStates.end(), left.settingsFile),
              clean.settingsStates.end())
        << "scan.ini is not whole: " << left.settingsFile;
  }

  std::string ReadCount() const { return std::to_string(driver.records.size()); }

  // The settings an option run leaves for its caller.
  std::string Kenmerk() const { return Setting("Kenmerk"); }
  std::string Records() const { return Setting("Records"); }
};

TEST_F(CrashLoopTest, DownloadStoppedAtEachCallNeverLeavesAFalseCount) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "message boxes");
    const Left clean = RunUntil(-1, silent, "");
    ASSERT_EQ(clean.lastError, ReadCount());
    ASSERT_GT(clean.calls, 250);  // settings, a driver call per record, the export's writes

    std::set<std::string> seen;
    int partialExports = 0;
    for (int k = 0; k <= clean.calls; ++k) {
      SCOPED_TRACE("stopped after call " + std::to_string(k));
      const Left left = RunUntil(k, silent, "");
      seen.insert(left.lastError);
      ExpectWholeSettingsFile(left, clean);
      if (left.lastError == kEarlierLastError) {
        EXPECT_EQ(left.exportBytes, EarlierExport()) << "22 beside an export that is not the earlier run's";
      } else if (left.lastError == ReadCount()) {
        EXPECT_EQ(left.exportBytes, clean.exportBytes) << "this run's count beside an incomplete export";
      } else {
        EXPECT_EQ(left.lastError, "-100");
        if (!left.exportBytes.empty() && left.exportBytes != clean.exportBytes) ++partialExports;
      }
    }
    // The loop stopped the run before it started, in the middle of writing
    // the export, and after it had finished.
    EXPECT_EQ(seen, (std::set<std::string>{kEarlierLastError, "-100", ReadCount()}));
    EXPECT_GT(partialExports, 0);
  }
}

TEST_F(CrashLoopTest, DeleteRunStoppedAtEachCallSaysErasedOnlyWhenItWas) {
  const Left clean = RunUntil(-1, false, "/DELETE");
  ASSERT_EQ(clean.lastError, "0");
  ASSERT_TRUE(clean.erased);

  std::set<std::string> seen;
  for (int k = 0; k <= clean.calls; ++k) {
    SCOPED_TRACE("stopped after call " + std::to_string(k));
    const Left left = RunUntil(k, false, "/DELETE");
    seen.insert(left.lastError);
    ExpectWholeSettingsFile(left, clean);
    EXPECT_EQ(left.exportBytes, EarlierExport());
    if (left.lastError == "0") {
      EXPECT_TRUE(left.erased) << "0 says the scanner is empty";
    } else if (left.lastError != kEarlierLastError) {
      EXPECT_EQ(left.lastError, "-100");
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{kEarlierLastError, "-100", "0"}));
}

// The driver library's load is one of the calls: a run whose library is
// missing, stopped anywhere, never leaves anything but the earlier result
// or -100, and never touches the earlier export.
TEST_F(CrashLoopTest, RunWithoutItsLibraryStoppedAtEachCallKeepsTheEarlierExport) {
  const auto missing = [](FakeScannerDriver& d) {
    LibraryLoad load;
    load.problem = LoadProblem::NotFound;
    d.loadFailures["CSP2.dll"] = load;
  };
  for (const char* parameters : {"", "/DELETE"}) {
    for (bool silent : {false, true}) {
      SCOPED_TRACE(std::string(parameters) + (silent ? " silent" : " boxes"));
      const Left clean = RunUntil(-1, silent, parameters, missing);
      ASSERT_EQ(clean.lastError, "-100");
      std::set<std::string> seen;
      for (int k = 0; k <= clean.calls; ++k) {
        SCOPED_TRACE("stopped after call " + std::to_string(k));
        const Left left = RunUntil(k, silent, parameters, missing);
        seen.insert(left.lastError);
        EXPECT_EQ(left.exportBytes, EarlierExport());
        EXPECT_FALSE(left.erased);
      }
      EXPECT_EQ(seen, (std::set<std::string>{kEarlierLastError, "-100"}));
    }
  }
}

// A download that finds no scanner (-102) or cannot make its export file
// (-101, a parameter 1 too long to be a name), stopped after each call:
// LastError is the earlier run's count beside the earlier export, -100, or
// the run's own code; never 0 ("no barcodes") and never a count beside an
// export that is not the earlier run's.
TEST_F(CrashLoopTest, DownloadThatCannotBeDoneStoppedAtEachCallNeverSaysNoBarcodes) {
  struct Case {
    const char* name;
    std::string parameters;
    std::function<void(FakeScannerDriver&)> setup;
    const char* code;
  } cases[] = {
      {"no scanner", "", [](FakeScannerDriver& d) { d.port = 0; }, "-102"},
      {"an export name too long", "\"OUT.TXT" + std::string(260, ' ') + "X\"", nullptr, "-101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Left clean = RunUntil(-1, false, c.parameters, c.setup);
    ASSERT_EQ(clean.lastError, c.code);
    std::set<std::string> seen;
    for (int k = 0; k <= clean.calls; ++k) {
      SCOPED_TRACE("stopped after call " + std::to_string(k));
      const Left left = RunUntil(k, false, c.parameters, c.setup);
      seen.insert(left.lastError);
      ExpectWholeSettingsFile(left, clean);
      if (left.lastError == kEarlierLastError) {
        EXPECT_EQ(left.exportBytes, EarlierExport());
      }
      EXPECT_FALSE(left.erased);
    }
    EXPECT_EQ(seen, (std::set<std::string>{kEarlierLastError, "-100", c.code}));
  }
}

// A run on a disk that is full from its start (no room for scan.ini's
// copy), stopped dead after each call: it changes nothing at any instant.
// scan.ini keeps its bytes (never cut by a rewrite in place), the earlier
// result and export stay, the scanner is not contacted.
TEST_F(CrashLoopTest, RunOnAFullDiskStoppedAtEachCallChangesNothing) {
  for (const char* parameters : {"", "/DELETE"}) {
    SCOPED_TRACE(parameters);
    FullDisk full(0);
    const Left clean = RunUntil(-1, true, parameters, nullptr, &full);
    for (int k = 0; k <= clean.calls; ++k) {
      SCOPED_TRACE("stopped after call " + std::to_string(k));
      FullDisk disk(0);
      const Left left = RunUntil(k, true, parameters, nullptr, &disk);
      EXPECT_EQ(left.settingsFile, left.settingsStates.front()) << "scan.ini changed";
      EXPECT_EQ(left.exportBytes, EarlierExport());
      EXPECT_FALSE(left.erased);
      EXPECT_TRUE(driver.calls.empty()) << "the scanner was contacted";
    }
  }
}

// The runs behind the booked scans stopped dead after each call, from
// LastError=22 and its export. The caller trusts LastError only beside its
// own Kenmerk: then a download's result comes with its Records and its
// whole export, and the guarded erase's 0 with an erased scanner. A stop
// between the clear and the LastError write leaves an erased scanner
// beside -100: the caller keeps its booked file, and its next download
// finds a scanner that does not begin with it (-103) and stops.
TEST_F(CrashLoopTest, OptionRunsStoppedAtEachCallNeverLeaveAFalseResult) {
  struct Run {
    const char* name;
    std::string parameters;
    std::size_t booked;
  };
  for (const Run& run : {Run{"download behind", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", 120},
                         Run{"guarded erase", "/WISGEBOEKT:GEBOEKT.TXT /KENMERK:T1", 239}}) {
    SCOPED_TRACE(run.name);
    const bool download = run.booked < 239;
    // The booked file as the run starts (an erase empties the records).
    std::string bookedFile;
    const auto booked = [&](FakeScannerDriver&) {
      bookedFile = BookedFileOf(driver, run.booked);
      files.SetFile("GEBOEKT.TXT", bookedFile);
    };
    const Left clean = RunUntil(-1, true, run.parameters, booked);
    ASSERT_EQ(Kenmerk(), "T1");
    ASSERT_EQ(Records(), "239");
    ASSERT_EQ(clean.erased, !download);
    ASSERT_EQ(clean.lastError, download ? std::to_string(Lines(clean.exportBytes).size()) : "0");

    std::set<std::string> seen;
    bool erasedBesideNotFinished = false;
    for (int k = 0; k <= clean.calls; ++k) {
      SCOPED_TRACE("stopped after call " + std::to_string(k));
      const Left left = RunUntil(k, true, run.parameters, booked);
      seen.insert(left.lastError);
      ExpectWholeSettingsFile(left, clean);
      EXPECT_EQ(files.Contents("GEBOEKT.TXT"), bookedFile);
      if (left.lastError == kEarlierLastError) {
        EXPECT_EQ(Kenmerk(), "<absent>") << "22 beside this run's token";
        EXPECT_EQ(left.exportBytes, EarlierExport());
      } else if (left.lastError != "-100") {
        EXPECT_EQ(left.lastError, clean.lastError);
        EXPECT_EQ(Kenmerk(), "T1");
        EXPECT_EQ(Records(), "239");
        EXPECT_EQ(left.exportBytes, clean.exportBytes);
        EXPECT_EQ(left.erased, clean.erased);
      }
      if (download) {
        EXPECT_FALSE(left.erased);
      } else {
        EXPECT_EQ(left.exportBytes, EarlierExport());
        if (left.erased && left.lastError == "-100") erasedBesideNotFinished = true;
      }
    }
    EXPECT_EQ(seen, (std::set<std::string>{kEarlierLastError, "-100", clean.lastError}));
    if (!download) {
      EXPECT_TRUE(erasedBesideNotFinished) << "no stop fell between the clear and the LastError write";
      // What the caller's next round meets after such a stop: a download
      // behind the same booking finds the scanner not beginning with it.
      StartFromEarlierRun(true);
      files.SetFile("GEBOEKT.TXT", BookedFileOf(driver, run.booked));
      driver.records.clear();
      driver.AddBarcode("ART-AFTER-THE-ERASE");
      RunProgram("/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T2");
      EXPECT_EQ(Setting("LastError"), "-103");
      EXPECT_EQ(ExportFile(), "");
    }
  }
}

}  // namespace
