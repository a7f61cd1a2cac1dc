// Fault loops over whole scan runs, each starting from what an earlier good
// run left (LastError=22 and its export file):
// - the same download is run once per OS file call of a fault-free run,
//   failing only that call, and once per call with a failure that lasts
//   from there on (the disk fills up and stays full);
// - once per settings write, refusing only that write, and once refusing
//   it and every later one;
// - once per driver result that goes wrong (every read error, a record not
//   delivered, a read count above what the driver delivers, a failed
//   erase), each checked for its LastError and its report.
// All with and without silent mode. Every run must end normally, report its
// failure to a person, leave only whole lines in the export and error files,
// and leave a positive LastError only beside the whole export it counts.
#include <algorithm>
#include <set>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "line_order.h"
#include "scan_fixture.h"

namespace {

const char* const kFailurePrefixes[] = {
    "Export bestand kon niet worden",  // aangemaakt, geopend, opgeslagen
    "Barcode kon niet worden toegevoegd",
    "Nog ",  // lines refused after the first, counted
    "Het leveringsbestand kon niet worden",  // gelezen, opgeslagen
};

const char* const kLastErrorNotWritten = "LastError kon niet in het instellingen bestand worden gezet.";

// What a whole run left behind.
struct Outcome {
  std::string exportBytes;
  std::vector<std::string> errorLines;  // Scan_error.txt
  std::vector<std::string> boxes;       // message boxes
  std::string lastError;
  bool windowRan = false;
  bool windowClosed = false;
  int openHandles = 0;
  int calls = 0;
  int faultsFired = 0;
  std::vector<std::string> puts;  // settings writes, refused ones included

  // Every report, wherever it went: boxes and lines of the error file.
  std::vector<std::string> Reports() const {
    std::vector<std::string> all = boxes;
    all.insert(all.end(), errorLines.begin(), errorLines.end());
    return all;
  }
  int BoxesStartingWith(const char* start) const {
    return static_cast<int>(
        std::count_if(boxes.begin(), boxes.end(), [&](const std::string& b) { return b.rfind(start, 0) == 0; }));
  }
};

bool IsFailureReport(const std::string& text) {
  for (const char* prefix : kFailurePrefixes)
    if (text.rfind(prefix, 0) == 0) return true;
  return false;
}

// What the loops can break before a run: its files, its settings, its driver.
using Faults = std::function<void(FakeOsFile&, MemoryProfileStore&, FakeScannerDriver&)>;

class FaultLoopTest : public ScanTest {
 protected:
  // One whole program run from the earlier run's state; `faults` are armed
  // just before it starts.
  Outcome RunOnce(bool silent, const Faults& faults, const std::string& parameters = "") {
    StartFromEarlierRun(silent);
    driver.restoreResult = 3;  // a third report: the port reset fails
    faults(files, store, driver);
    RunProgram(parameters);

    Outcome out;
    out.exportBytes = files.Contents("DOWNLOAD.TXT");
    out.errorLines = ErrorFileLines();
    out.boxes = window.MessageTexts();
    out.lastError = Setting("LastError");
    out.windowRan = window.ran;
    out.windowClosed = window.closed;
    out.openHandles = files.OpenHandles();
    out.calls = files.Calls();
    out.faultsFired = files.FaultsFired();
    out.puts = store.puts;
    return out;
  }

  std::string ReadCount() const { return std::to_string(driver.records.size()); }

  // What the consuming application may conclude is true: a positive
  // LastError names a download that the export file holds whole (the
  // earlier run's or this one's), unless a box said that LastError could
  // not be written and the scanner must not be erased.
  void CheckPositiveLastErrorIsTrue(const Outcome& run, const Outcome& clean) {
    const bool earlier = run.lastError == kEarlierLastError && run.exportBytes == EarlierExport();
    const bool thisRun = run.lastError == ReadCount() && run.exportBytes == clean.exportBytes;
    const bool positive = !run.lastError.empty() && run.lastError[0] >= '1' && run.lastError[0] <= '9';
    if (positive && !earlier && !thisRun) {
      EXPECT_GT(run.BoxesStartingWith(kLastErrorNotWritten), 0);
    }
  }

  void Check(const Outcome& run, const Outcome& clean, bool silent) {
    // Ended normally: the window closed by itself (or never opened, when
    // the export file could not be made), no file left open.
    EXPECT_TRUE(run.windowClosed || !run.windowRan);
    EXPECT_EQ(run.openHandles, 0);

    // Whole lines only, each one of the fault-free run's, in its order; or
    // the earlier export untouched, when this run could not make its own.
    const std::vector<std::string> lines = Lines(run.exportBytes);
    if (run.windowRan || run.exportBytes != EarlierExport()) {
      EXPECT_TRUE(IsSubsequence(lines, Lines(clean.exportBytes)));
    }

    // LastError is the number read only for the complete export.
    if (run.lastError == ReadCount()) {
      EXPECT_EQ(run.exportBytes, clean.exportBytes);
    } else if (run.lastError == "-101") {
      EXPECT_FALSE(run.windowRan) << "-101 only when the export file could not be made";
      EXPECT_TRUE(driver.calls.empty()) << "the scanner was contacted";
    } else {
      EXPECT_EQ(run.lastError, "-100");
    }
    CheckPositiveLastErrorIsTrue(run, clean);

    // Every failure reached a person: a failure report in a box or in the
    // error file, or, in silent mode, a report the error file would not
    // take shown in a box.
    const std::vector<std::string> reports = run.Reports();
    const bool failureReported = std::any_of(reports.begin(), reports.end(), IsFailureReport);
    const bool silentReportInBox = silent && !run.boxes.empty();
    if (run.faultsFired > 0 || run.exportBytes != clean.exportBytes) {
      EXPECT_TRUE(failureReported || silentReportInBox);
    }
  }

  static void NoFault(FakeOsFile&, MemoryProfileStore&, FakeScannerDriver&) {}
};

TEST_F(FaultLoopTest, EachFileCallFailedOnceAndADiskThatStaysFull) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "message boxes");
    const Outcome clean = RunOnce(silent, NoFault);
    ASSERT_EQ(clean.lastError, ReadCount());
    ASSERT_GT(clean.exportBytes.size(), 2048u);  // more than two write-outs
    ASSERT_EQ(clean.errorLines.size(), silent ? 3u : 0u);
    ASSERT_EQ(clean.boxes.size(), silent ? 0u : 3u);
    ASSERT_EQ(clean.calls, silent ? 24 : 8);  // create, open, size, 3 writes, flush, close; 5 per report and one create

    int incomplete = 0;
    for (int k = 1; k <= clean.calls; ++k) {
      for (int code : {5, 112}) {
        SCOPED_TRACE("call " + std::to_string(k) + " fails once with " + std::to_string(code));
        const Outcome run =
            RunOnce(silent, [k, code](FakeOsFile& f, MemoryProfileStore&, FakeScannerDriver&) { f.FailCall(k, code); });
        EXPECT_EQ(run.faultsFired, 1);
        Check(run, clean, silent);
        if (run.lastError == "-100") ++incomplete;
      }
      SCOPED_TRACE("every write from call " + std::to_string(k) + " fails");
      Check(RunOnce(silent, [k](FakeOsFile& f, MemoryProfileStore&, FakeScannerDriver&) { f.FailEveryWriteFrom(k, 112); }),
            clean, silent);
    }
    EXPECT_GT(incomplete, 0) << "no fault reached the export file";
  }
}

// Each settings write refused in turn, once and for good. A refused
// LastError write (the mark at the start or the result at the end) is shown
// in a box in every mode; a refused bookkeeping write at the close is not
// (the run's result is in the file). A refused mark ends the run at its
// start: the earlier run's value stays, so no export file may be made beside
// it and the scanner is neither read nor erased. After any other refusal
// the run goes on unchanged.
TEST_F(FaultLoopTest, EachSettingsWriteRefusedOnceAndForGood) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "message boxes");
    const Outcome clean = RunOnce(silent, NoFault);
    ASSERT_EQ(clean.puts, (std::vector<std::string>{"Scanner/LastError=-100", "Scanner/LastError=" + ReadCount(),
                                                    "__Dont_Touch_Me__/Sectors=0"}));
    const int puts = static_cast<int>(clean.puts.size());
    for (int p = 1; p <= puts; ++p) {
      for (bool forGood : {false, true}) {
        SCOPED_TRACE("settings write " + std::to_string(p) + (forGood ? " and every later one" : " only") +
                     " refused");
        const Outcome run = RunOnce(silent, [p, forGood](FakeOsFile&, MemoryProfileStore& s, FakeScannerDriver&) {
          if (forGood) {
            s.FailEveryPutFrom(p, 32);
          } else {
            s.FailPut(p, 32);
          }
        });
        if (p == 1) {
          EXPECT_EQ(run.BoxesStartingWith(kLastErrorNotWritten), 1);
          EXPECT_EQ(run.exportBytes, EarlierExport());
          EXPECT_FALSE(run.windowRan);
          EXPECT_EQ(run.lastError, kEarlierLastError);
          EXPECT_TRUE(driver.calls.empty()) << "the scanner was contacted";
          continue;
        }
        int refusedLastErrorWrites = 0;
        for (int q = p; q <= (forGood ? puts : p); ++q)
          if (clean.puts[static_cast<std::size_t>(q - 1)].rfind("Scanner/LastError=", 0) == 0) ++refusedLastErrorWrites;
        EXPECT_EQ(run.BoxesStartingWith(kLastErrorNotWritten), refusedLastErrorWrites);
        EXPECT_EQ(run.exportBytes, clean.exportBytes);
        CheckPositiveLastErrorIsTrue(run, clean);
        // The file holds this run's result unless its last LastError write was refused.
        const bool resultRefused = p <= 2 && (forGood || p == 2);
        const std::string expected = !resultRefused ? ReadCount() : p == 2 ? "-100" : kEarlierLastError;
        EXPECT_EQ(run.lastError, expected);
      }
    }
  }
}

// Each file step of each settings write refused in turn (the copy of
// scan.ini to its side file, the put into the copy, its flush to the disk,
// its move over scan.ini): the write is refused as a whole. scan.ini keeps
// every setting, the side file is gone, and a refused LastError write is
// shown in a box in every mode. A disk without room for the copy (112) is
// no exception: scan.ini is never rewritten in place.
TEST_F(FaultLoopTest, EachStepOfASettingsWriteRefused) {
  for (const auto& [silent, refusal] : {std::pair{false, 5}, std::pair{true, 5}, std::pair{false, 112}}) {
    SCOPED_TRACE(std::string(silent ? "silent" : "message boxes") + ", refused with " + std::to_string(refusal));
    const Outcome clean = RunOnce(silent, NoFault);
    const std::vector<std::string> steps = store.steps;
    // The write each step belongs to: its put ("put FILE section/key=value"),
    // between the moves that end the writes.
    std::vector<std::string> refusable;  // the put of each refusable step's write, in order
    std::size_t first = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].rfind("move ", 0) != 0) continue;
      std::string put;
      for (std::size_t j = first; j <= i; ++j)
        if (steps[j].rfind("put ", 0) == 0) put = steps[j];
      for (std::size_t j = first; j <= i; ++j)
        if (steps[j].rfind("remove ", 0) != 0) refusable.push_back(put);
      first = i + 1;
    }
    ASSERT_EQ(refusable.size(), 12u) << "three writes of four steps each";
    for (std::size_t n = 1; n <= refusable.size(); ++n) {
      const std::string& put = refusable[n - 1];
      SCOPED_TRACE("file step " + std::to_string(n) + " refused, of " + put);
      const Outcome run = RunOnce(silent, [n, refusal = refusal](FakeOsFile&, MemoryProfileStore& s, FakeScannerDriver&) {
        s.FailStep(static_cast<int>(n), refusal);
      });
      const bool lastErrorWrite = put.find(" Scanner/LastError=") != std::string::npos;
      EXPECT_EQ(run.BoxesStartingWith(kLastErrorNotWritten), lastErrorWrite ? 1 : 0);
      if (lastErrorWrite && put.find("LastError=-100") != std::string::npos) {
        // The mark refused: nothing done, the earlier result and export kept.
        EXPECT_EQ(run.lastError, kEarlierLastError);
        EXPECT_EQ(run.exportBytes, EarlierExport());
        EXPECT_FALSE(store.Exists(SideFileName(kIni))) << "a side file was left";
        continue;
      }
      const bool resultRefused = put.find("LastError=" + ReadCount()) != std::string::npos;
      EXPECT_EQ(run.lastError, resultRefused ? "-100" : ReadCount());
      EXPECT_EQ(Setting("Silent"), silent ? "1" : "0");
      EXPECT_FALSE(store.Exists(SideFileName(kIni))) << "a side file was left";
      EXPECT_EQ(run.exportBytes, clean.exportBytes);
    }
  }
}

// The disk under the working folder (export file, error file and scan.ini
// alike) fills up at each call of a whole run in turn and stays full, on
// fakes that fail as the OS does (a copy leaves its target empty, a rewrite
// in place has already cut its file). scan.ini keeps every setting and
// holds the earlier result, -100 or this run's count; no side file is left;
// a LastError that is not this run's true result is shown in a box; a
// positive one counts the whole export beside it.
TEST_F(FaultLoopTest, DiskFillsUpAtEachCallOfTheRun) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "message boxes");
    FullDisk never;
    const Outcome clean = RunOnce(silent, [&never](FakeOsFile& f, MemoryProfileStore& s, FakeScannerDriver&) {
      f.fullDisk = &never;
      s.fullDisk = &never;
    });
    ASSERT_EQ(clean.lastError, ReadCount());
    std::set<std::string> seen;
    for (int k = 0; k <= never.Calls(); ++k) {
      SCOPED_TRACE("the disk is full after call " + std::to_string(k));
      FullDisk disk(k);
      const Outcome run = RunOnce(silent, [&disk](FakeOsFile& f, MemoryProfileStore& s, FakeScannerDriver&) {
        f.fullDisk = &disk;
        s.fullDisk = &disk;
      });
      seen.insert(run.lastError);
      EXPECT_EQ(Setting("Silent"), silent ? "1" : "0") << "scan.ini lost its settings: " << store.Dump(kIni);
      EXPECT_FALSE(store.Exists(SideFileName(kIni))) << "a side file was left";
      EXPECT_TRUE(run.windowClosed || !run.windowRan);
      EXPECT_EQ(run.openHandles, 0);
      if (run.lastError == kEarlierLastError) {
        // The mark refused: nothing done, and a box says so.
        EXPECT_EQ(run.BoxesStartingWith(kLastErrorNotWritten), 1);
        EXPECT_EQ(run.exportBytes, EarlierExport());
        EXPECT_FALSE(run.windowRan);
      } else if (run.lastError == ReadCount()) {
        EXPECT_EQ(run.exportBytes, clean.exportBytes);
      } else {
        ASSERT_EQ(run.lastError, "-100");
        // The export whole beside -100: its count was refused, and a box says so.
        if (run.exportBytes == clean.exportBytes) {
          EXPECT_EQ(run.BoxesStartingWith(kLastErrorNotWritten), 1);
        }
        EXPECT_TRUE(IsSubsequence(Lines(run.exportBytes), Lines(clean.exportBytes)));
      }
    }
    EXPECT_EQ(seen, (std::set<std::string>{kEarlierLastError, "-100", ReadCount()}));
  }
}

// Every way the driver can answer badly, from LastError=22: the result the
// consuming application reads and the report a person gets.
TEST_F(FaultLoopTest, EachDriverFailureGivesItsLastErrorAndReport) {
  struct Case {
    std::string name;
    std::string parameters;
    std::function<void(FakeScannerDriver&)> fault;
    std::string lastError;  // "count": the number of records
    std::vector<std::string> reports;  // besides the download's own three
    bool exportKept = false;           // the earlier export stays as it was
  };
  // The configured model's library cannot be used: each way, in both runs.
  const auto libraryFault = [](LoadProblem problem, int osCode, const char* function) {
    return [=](FakeScannerDriver& d) {
      LibraryLoad load;
      load.problem = problem;
      load.folder = "C:\\Scan";
      load.osCode = osCode;
      load.function = function;
      load.programBits = 32;
      d.loadFailures["CSP2.dll"] = load;
    };
  };
  std::vector<Case> cases = {
      {"read -1", "", [](FakeScannerDriver& d) { d.readResult = -1; }, "-1", {"Communications error"}},
      {"read -4", "", [](FakeScannerDriver& d) { d.readResult = -4; }, "-4", {"Invalid command"}},
      {"read -7", "", [](FakeScannerDriver& d) { d.readResult = -7; }, "-7", {"Command lrc error"}},
      {"read -8", "", [](FakeScannerDriver& d) { d.readResult = -8; }, "-8", {"Received character error"}},
      {"read -9", "", [](FakeScannerDriver& d) { d.readResult = -9; }, "-9", {"General error"}},
      {"read 0", "", [](FakeScannerDriver& d) { d.readResult = 0; }, "0", {"Geen barcodes in de scanner."}},
      {"record 8 not delivered", "", [](FakeScannerDriver& d) { d.skipped.insert(7); }, "-100",
       {"Barcode 8 van 239 kon niet worden gelezen. Fout: 0"}},
      {"read count above the records delivered", "", [](FakeScannerDriver& d) { d.readResult = 241; }, "-100",
       {"Barcode 240 van 241 kon niet worden gelezen. Fout: 0",
        "Barcode 241 van 241 kon niet worden gelezen. Fout: 0"}},
      {"no scanner", "", [](FakeScannerDriver& d) { d.port = 0; }, "-102",
       {"Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com1)?"}},
      {"erase fails", "/DELETE", [](FakeScannerDriver& d) { d.clearResult = -1; }, "-1",
       {"Scanner kon niet worden gewist. Fout: -1"}},
      {"no scanner to erase", "/DELETE", [](FakeScannerDriver& d) { d.port = 0; }, "-1",
       {"Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com1)?"}},
  };
  for (const char* parameters : {"", "/DELETE"}) {
    cases.push_back({"library missing", parameters, libraryFault(LoadProblem::NotFound, 126, ""), "-100",
                     {"Het stuurprogramma CSP2.dll is niet gevonden in de map van scan.exe: C:\\Scan|"
                      "Zet CSP2.dll in deze map."},
                     true});
    cases.push_back({"library of the other architecture", parameters,
                     libraryFault(LoadProblem::OtherArchitecture, 193, ""), "-100",
                     {"Het stuurprogramma CSP2.dll in de map C:\\Scan is 64-bit, deze scan.exe is 32-bit.|"
                      "Gebruik de 64-bit scan.exe."},
                     true});
    cases.push_back({"library lacks a function", parameters,
                     libraryFault(LoadProblem::FunctionMissing, 127, "csp2Restore"), "-100",
                     {"In het stuurprogramma CSP2.dll in de map C:\\Scan ontbreekt de functie csp2Restore."},
                     true});
    cases.push_back({"library not loaded", parameters, libraryFault(LoadProblem::OtherError, 1114, ""), "-100",
                     {"Het stuurprogramma CSP2.dll in de map C:\\Scan kon niet worden geladen. Fout: 1114"},
                     true});
  }
  for (std::int32_t code : {-2, -3, -5, -6, -10, -100, INT32_MIN}) {
    cases.push_back({"read " + std::to_string(code), "", [code](FakeScannerDriver& d) { d.readResult = code; },
                     std::to_string(code), {"Scanner kon niet worden uitgelezen. Fout: " + std::to_string(code)}});
  }
  for (bool silent : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (silent ? ", silent" : ""));
      const Outcome run =
          RunOnce(silent, [&c](FakeOsFile&, MemoryProfileStore&, FakeScannerDriver& d) { c.fault(d); }, c.parameters);
      EXPECT_EQ(run.lastError, c.lastError);
      const std::vector<std::string> reports = run.Reports();
      for (const std::string& report : c.reports)
        EXPECT_EQ(std::count(reports.begin(), reports.end(), report), 1) << report;
      // The delete run touches no export file; a download that read
      // nothing leaves it empty (never the earlier run's lines to book again).
      if (c.parameters == "/DELETE" || c.exportKept) {
        EXPECT_EQ(run.exportBytes, EarlierExport());
      } else if (c.lastError != "-100") {
        EXPECT_EQ(run.exportBytes, "");
      }
    }
  }
}

}  // namespace

namespace {

// The runs behind the booked scans, from LastError=22 and its export: a
// download behind a booking of the first 120 of the 239 records, and a
// guarded erase of a scanner that holds exactly the booked 239. Each file
// call (the booked file's reading included) failed once and for good, and
// each settings write refused once and for good. What the caller reads
// must be true: a result other than -100 (or the earlier 22) comes with
// this run's Kenmerk beside it, a download's with the clean run's export
// and Records; the guarded erase says 0 only when it erased, and erases
// only when it read the booked file whole; a refused run (-105) calls no
// driver and leaves the earlier export.
class OptionRunFaultTest : public FaultLoopTest {
 protected:
  struct Run {
    const char* name;
    std::string parameters;
    std::size_t booked;  // records the booked file covers
    bool download;
  };

  Outcome RunOption(const Run& run, bool silent, const Faults& faults) {
    return RunOnce(
        silent,
        [&](FakeOsFile& f, MemoryProfileStore& s, FakeScannerDriver& d) {
          bookedFile_ = BookedFileOf(d, run.booked);
          f.SetFile("GEBOEKT.TXT", bookedFile_);
          faults(f, s, d);
        },
        run.parameters);
  }

  std::string bookedFile_;  // the booked file as the run starts (an erase empties the records)

  // What the caller may conclude holds, whatever failed.
  void CheckOptionRun(const Run& run, const Outcome& out, const Outcome& clean, const std::string& cleanRecords) {
    EXPECT_TRUE(out.windowClosed || !out.windowRan);
    EXPECT_EQ(out.openHandles, 0);
    EXPECT_EQ(files.Contents("GEBOEKT.TXT"), bookedFile_) << "the booked file was changed";
    if (out.lastError == "-105" || out.lastError == kEarlierLastError) {
      EXPECT_TRUE(driver.calls.empty()) << "a refused run called the driver";
      EXPECT_EQ(out.exportBytes, EarlierExport());
    } else if (out.lastError != "-100" && out.lastError != "-101") {  // -101: the export file not made
      EXPECT_EQ(out.lastError, clean.lastError);
      EXPECT_EQ(Setting("Kenmerk"), "T1");
      if (run.download) {
        EXPECT_EQ(Setting("Records"), cleanRecords);
      }
    }
    if (run.download) {
      if (out.lastError == clean.lastError) {
        EXPECT_EQ(out.exportBytes, clean.exportBytes);
      }
      if (out.exportBytes != EarlierExport()) {
        EXPECT_TRUE(IsSubsequence(Lines(out.exportBytes), Lines(clean.exportBytes)));
      }
      EXPECT_FALSE(driver.erased);
    } else {
      if (out.lastError == "0") {
        EXPECT_TRUE(driver.erased);
      }
      if (driver.erased) {
        EXPECT_TRUE(out.lastError == "0" || out.lastError == "-100") << out.lastError;
      }
      EXPECT_EQ(out.exportBytes, EarlierExport()) << "the guarded erase touched the export";
    }
  }

  const std::vector<Run> runs_ = {
      {"download behind", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", 120, true},
      {"guarded erase", "/WISGEBOEKT:GEBOEKT.TXT /KENMERK:T1", 239, false},
  };
};

TEST_F(OptionRunFaultTest, EachFileCallFailedOnceAndForGood) {
  for (const Run& run : runs_) {
    for (bool silent : {false, true}) {
      SCOPED_TRACE(std::string(run.name) + (silent ? ", silent" : ", message boxes"));
      const Outcome clean = RunOption(run, silent, NoFault);
      const std::string cleanRecords = Setting("Records");
      // A download's result is the number of lines it wrote; the erase's 0: erased.
      const std::size_t written = clean.exportBytes == EarlierExport() ? 0 : Lines(clean.exportBytes).size();
      const std::string lines = std::to_string(written);
      ASSERT_EQ(clean.lastError, run.download ? lines : "0");
      ASSERT_GT(clean.exportBytes.size(), run.download ? 1024u : 0u);
      ASSERT_EQ(cleanRecords, "239");
      ASSERT_EQ(driver.erased, !run.download);
      std::set<std::string> seen;
      for (int k = 1; k <= clean.calls; ++k) {
        for (bool forGood : {false, true}) {
          SCOPED_TRACE("call " + std::to_string(k) + (forGood ? " and every later write" : " only") + " fails");
          const auto fault = [k, forGood](FakeOsFile& f, MemoryProfileStore&, FakeScannerDriver&) {
            if (forGood) {
              f.FailEveryWriteFrom(k, 112);
            } else {
              f.FailCall(k, 5);
            }
          };
          const Outcome out = RunOption(run, silent, fault);
          seen.insert(out.lastError);
          CheckOptionRun(run, out, clean, cleanRecords);
          // A failure that changed the result reached a person.
          const std::vector<std::string> reports = out.Reports();
          if (out.lastError != clean.lastError) {
            EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const std::string& r) {
                          return IsFailureReport(r) || r.rfind("Het geboekte bestand kon niet", 0) == 0;
                        }) ||
                        (silent && !out.boxes.empty()));
          }
        }
      }
      // The booked file's reading failed (-105), and for the download the
      // export too (-100).
      EXPECT_TRUE(seen.count("-105"));
      if (run.download) {
        EXPECT_TRUE(seen.count("-100"));
      }
    }
  }
}

TEST_F(OptionRunFaultTest, EachSettingsWriteRefusedOnceAndForGood) {
  for (const Run& run : runs_) {
    for (bool silent : {false, true}) {
      SCOPED_TRACE(std::string(run.name) + (silent ? ", silent" : ", message boxes"));
      const Outcome clean = RunOption(run, silent, NoFault);
      const std::string cleanRecords = Setting("Records");
      ASSERT_EQ(clean.puts, (std::vector<std::string>{"Scanner/LastError=-100", "Scanner/Kenmerk=T1",
                                                      "Scanner/Records=239", "Scanner/LastError=" + clean.lastError,
                                                      "__Dont_Touch_Me__/Sectors=0"}));
      for (int p = 1; p <= static_cast<int>(clean.puts.size()); ++p) {
        for (bool forGood : {false, true}) {
          SCOPED_TRACE("settings write " + std::to_string(p) + (forGood ? " and every later one" : " only") +
                       " refused");
          const auto refusal = [p, forGood](FakeOsFile&, MemoryProfileStore& s, FakeScannerDriver&) {
            if (forGood) {
              s.FailEveryPutFrom(p, 32);
            } else {
              s.FailPut(p, 32);
            }
          };
          const Outcome out = RunOption(run, silent, refusal);
          CheckOptionRun(run, out, clean, cleanRecords);
          // One box in every mode per refused write of LastError, Kenmerk or Records.
          int refused = 0;
          const int puts = static_cast<int>(out.puts.size());
          for (int q = p; q <= std::min(forGood ? puts : p, puts); ++q)
            if (out.puts[static_cast<std::size_t>(q - 1)].rfind("Scanner/", 0) == 0) ++refused;
          int settingBoxes = 0;
          for (const std::string& box : out.boxes)
            if (box.find(" kon niet in het instellingen bestand worden gezet. Fout: 32") != std::string::npos)
              ++settingBoxes;
          EXPECT_EQ(settingBoxes, refused);
          // The mark or the token refused: nothing is done.
          if (p <= 2) {
            EXPECT_TRUE(driver.calls.empty());
          }
          // Records refused: a download cannot be booked; a guarded erase's result stands.
          if (p == 3 && !forGood) {
            EXPECT_EQ(out.lastError, run.download ? "-100" : clean.lastError);
          }
        }
      }
    }
  }
}

}  // namespace
