// Fault loops over whole scan runs: the same download is run once per OS
// file call of a fault-free run, failing only that call, and once per call
// with a failure that lasts from there on (the disk fills up and stays
// full), with and without silent mode. Every run must end normally, report
// its failure to a person, leave only whole lines in the export and error
// files, and give LastError the number read only when the export is
// complete.
#include <algorithm>
#include <string>
#include <vector>

#include "line_order.h"
#include "scan_fixture.h"

namespace {

constexpr int kArticles = 100;

const char* const kFailurePrefixes[] = {
    "Export bestand kon niet worden",  // aangemaakt, geopend, opgeslagen
    "Barcode kon niet worden toegevoegd",
};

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
};

bool IsFailureReport(const std::string& text) {
  for (const char* prefix : kFailurePrefixes)
    if (text.rfind(prefix, 0) == 0) return true;
  return false;
}

class FaultLoopTest : public ScanTest {
 protected:
  // A download of a leading quantity (a report), kArticles articles of both
  // column forms with quantities, one capped quantity (a report) and one
  // record the driver does not deliver (a report): about 2.8 KB of export,
  // so the write buffer is written out several times.
  void LoadDownload() {
    driver.AddBarcode("AA5");
    for (int i = 0; i < kArticles; ++i) {
      driver.AddBarcode(i % 2 ? "ARTICLE-" + std::to_string(1000 + i) : "SHELF-CODE-OF-LENGTH-" + std::to_string(i));
      for (const char* digit : {"AA1", "AA2"})
        if (i % 3 != 0) driver.AddBarcode(digit);
      if (i == 40)
        for (const char* digit : {"AA1", "AA2", "AA3", "AA4", "AA5", "AA6"}) driver.AddBarcode(digit);
    }
    driver.skipped.insert(7);
  }

  // One whole program run; `fault` arms the file faults before it starts.
  template <typename Fault>
  Outcome RunOnce(bool silent, Fault fault) {
    store = MemoryProfileStore();
    store.MakeFile(kIni);
    SetSetting("Silent", silent ? "1" : "0");
    driver = FakeScannerDriver();
    LoadDownload();
    window = FakeScanWindow();
    files = FakeOsFile();
    fault(files);
    RunProgram();

    Outcome out;
    out.exportBytes = files.Contents("DOWNLOAD.TXT");
    out.errorLines = Lines(files.Contents("Scan_error.txt"));  // also checks that it is whole lines
    out.boxes = window.MessageTexts();
    out.lastError = Setting("LastError");
    out.windowRan = window.ran;
    out.windowClosed = window.closed;
    out.openHandles = files.OpenHandles();
    out.calls = files.Calls();
    out.faultsFired = files.FaultsFired();
    return out;
  }

  std::string ReadCount() const { return std::to_string(driver.records.size()); }

  void Check(const Outcome& run, const Outcome& clean, bool silent) {
    // Ended normally: the window closed by itself (or never opened, when
    // the export file could not be made), no file left open.
    EXPECT_TRUE(run.windowClosed || !run.windowRan);
    EXPECT_EQ(run.openHandles, 0);

    // Whole lines only, each one of the fault-free run's, in its order.
    const std::vector<std::string> lines = Lines(run.exportBytes);
    EXPECT_TRUE(IsSubsequence(lines, Lines(clean.exportBytes)));

    // LastError is the number read only for the complete export.
    if (run.lastError == ReadCount()) {
      EXPECT_EQ(run.exportBytes, clean.exportBytes);
    } else if (run.lastError == "0") {
      EXPECT_FALSE(run.windowRan) << "0 only when the export file could not be made";
    } else {
      EXPECT_EQ(run.lastError, "-100");
    }

    // Every failure reached a person: a failure report in a box or in the
    // error file, or, in silent mode, a report the error file would not
    // take shown in a box.
    std::vector<std::string> reports = run.boxes;
    reports.insert(reports.end(), run.errorLines.begin(), run.errorLines.end());
    const bool failureReported = std::any_of(reports.begin(), reports.end(), IsFailureReport);
    const bool silentReportInBox = silent && !run.boxes.empty();
    if (run.faultsFired > 0 || run.exportBytes != clean.exportBytes) {
      EXPECT_TRUE(failureReported || silentReportInBox);
    }
  }
};

TEST_F(FaultLoopTest, EachFileCallFailedOnceAndADiskThatStaysFull) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "message boxes");
    const Outcome clean = RunOnce(silent, [](FakeOsFile&) {});
    ASSERT_EQ(clean.lastError, ReadCount());
    ASSERT_GT(clean.exportBytes.size(), 2048u);  // more than two write-outs
    ASSERT_EQ(clean.errorLines.size(), silent ? 3u : 0u);
    ASSERT_EQ(clean.boxes.size(), silent ? 0u : 3u);
    ASSERT_EQ(clean.calls, silent ? 24 : 8);  // create, open, size, 3 writes, flush, close; 5 per report and one create

    int incomplete = 0;
    for (int k = 1; k <= clean.calls; ++k) {
      for (int code : {5, 112}) {
        SCOPED_TRACE("call " + std::to_string(k) + " fails once with " + std::to_string(code));
        const Outcome run = RunOnce(silent, [k, code](FakeOsFile& f) { f.FailCall(k, code); });
        EXPECT_EQ(run.faultsFired, 1);
        Check(run, clean, silent);
        if (run.lastError == "-100") ++incomplete;
      }
      SCOPED_TRACE("every write from call " + std::to_string(k) + " fails");
      Check(RunOnce(silent, [k](FakeOsFile& f) { f.FailEveryWriteFrom(k, 112); }), clean, silent);
    }
    EXPECT_GT(incomplete, 0) << "no fault reached the export file";
  }
}

}  // namespace
