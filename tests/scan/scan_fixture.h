// The fixture of scan's unit tests: a whole program's outside world made of
// fakes (settings in memory, scripted driver, recording window, in-memory
// files, run locks), with one journal that shows window and driver calls in
// order, and the pieces a step tested alone takes (a reporter, a link).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bookedscans.h"
#include "fake_osfile.h"
#include "fake_runlock.h"
#include "fake_scannerdriver.h"
#include "fake_scanwindow.h"
#include "memory_profilestore.h"
#include "reporterror.h"
#include "scan_parts.h"
#include "scanmain.h"
#include "scannerlink.h"
#include "settingsfile.h"

class ScanTest : public ::testing::Test {
 protected:
  static constexpr const char* kIni = ".\\scan.INI";

  ScanTest() {
    store.MakeFile(kIni);
    driver.journal = &journal;
    window.journal = &journal;
  }

  // Fresh fakes for another whole run in the same test: an empty scan.ini,
  // a driver and a window that share the journal, no files, no locks.
  void ResetFakes() {
    store = MemoryProfileStore();
    store.MakeFile(kIni);
    driver = FakeScannerDriver();
    driver.journal = &journal;
    window = FakeScanWindow();
    window.journal = &journal;
    files = FakeOsFile();
    runLock = FakeRunLock();
  }

  // What an earlier good run left behind (its count as LastError beside its
  // whole export file), with `silent` set and the large download in the
  // scanner: where the loops over whole runs start.
  void StartFromEarlierRun(bool silent);

  // Sets a key of section Scanner in scan.ini.
  void SetSetting(const std::string& key, const std::string& value) { store.Set(kIni, "Scanner", key, value); }
  std::string Setting(const std::string& key) const { return store.Value(kIni, "Scanner", key); }

  // Runs the whole program (settings opened, Main, settings closed) with
  // the command line "scan.exe " + parameters.
  void RunProgram(const std::string& parameters = "") { RunScanProgram(Parts().Services(parameters)); }

  // The reporter of a step tested alone: boxes of `window`, or in silent
  // mode lines of the error file in `files`. Made at the first call.
  ErrorReporter& Reporter(bool silent = false) {
    if (!reporter_) reporter_.reset(new ErrorReporter(Parts().Reporter(silent)));
    return *reporter_;
  }

  // The link of the model `device` over the fake driver's library, loaded
  // but not opened (no driver call).
  ScannerLink& Link(const char* device = "CS1504") {
    link_ = LoadScannerLink(*FindScannerModel(device), driver, Reporter());
    return *link_;
  }

  std::string ExportFile(const std::string& name = "DOWNLOAD.TXT") const { return files.Contents(name); }

  // The reports in Scan_error.txt, one per line without its CR LF (none
  // when there is no file); the test fails when the file is not whole lines.
  std::vector<std::string> ErrorFileLines() const;

  MemoryProfileStore store;
  SettingsFile settings{store};
  FakeScannerDriver driver;
  FakeScanWindow window;
  FakeOsFile files;
  FakeRunLock runLock;
  std::vector<std::string> journal;

 private:
  ScanParts Parts() { return ScanParts{&settings, &driver, &window, &files, &runLock}; }

  std::unique_ptr<ErrorReporter> reporter_;
  std::unique_ptr<ScannerLink> link_;
};

// A large download: a leading quantity (a report), 100 articles of both
// column forms, most with a two-digit quantity, and one capped quantity (a
// report): about 2.8 KB of export, so the write buffer is written out
// several times.
inline void LoadLargeDownload(FakeScannerDriver& driver) {
  driver.AddBarcode("AA5");
  for (int i = 0; i < 100; ++i) {
    driver.AddBarcode(i % 2 ? "ARTICLE-" + std::to_string(1000 + i) : "SHELF-CODE-OF-LENGTH-" + std::to_string(i));
    for (const char* digit : {"AA1", "AA2"})
      if (i % 3 != 0) driver.AddBarcode(digit);
    if (i == 40)
      for (const char* digit : {"AA1", "AA2", "AA3", "AA4", "AA5", "AA6"}) driver.AddBarcode(digit);
  }
}

// What an earlier good run left behind: its count as LastError and its
// export file, whole. The loops over whole runs start from here.
inline const std::string kEarlierLastError = "22";
inline std::string EarlierExport() {
  std::string bytes;
  for (int i = 0; i < 22; ++i) bytes += "EARLIER-ARTICLE-" + std::to_string(i) + "\r\n";
  return bytes;
}

inline void ScanTest::StartFromEarlierRun(bool silent) {
  ResetFakes();
  SetSetting("Silent", silent ? "1" : "0");
  SetSetting("LastError", kEarlierLastError);
  files.SetFile("DOWNLOAD.TXT", EarlierExport());
  LoadLargeDownload(driver);
}

// Lines of a text file's bytes: each line's bytes without its CR LF.
inline std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the file does not end with CR LF";
  return lines;
}

inline std::vector<std::string> ScanTest::ErrorFileLines() const { return Lines(files.Contents("Scan_error.txt")); }

// The booked file of a booking of the first `count` records in `driver`
// (CS1504 layout): one block "#GEBOEKT <count> <bytes>" with the bytes a
// download of just those records writes.
inline std::string BookedFileOf(const FakeScannerDriver& driver, std::size_t count) {
  std::vector<FixedText<kBufferSize>> texts;
  for (const std::string& record : driver.records) texts.emplace_back(record.substr(2, record.size() - 6));
  const std::string bytes = RangeBytes(texts, 0, count);
  return "#GEBOEKT " + std::to_string(count) + " " + std::to_string(bytes.size()) + "\r\n" + bytes;
}

// An export line as scan writes it, built here from the layout rules
// (article up to 15 characters: 15 columns and the quantity right-aligned
// in 10; longer: the article, ";" and the quantity in 10, or "; 1"), with
// its CR LF.
inline std::string Line(const std::string& article, const std::string& quantity = "") {
  std::string line;
  if (article.size() <= 15) {
    line = article;
    if (!quantity.empty()) line += std::string(25 - article.size() - quantity.size(), ' ') + quantity;
  } else {
    line = article + (quantity.empty() ? "; 1" : ";" + std::string(10 - quantity.size(), ' ') + quantity);
  }
  return line + "\r\n";
}

// n spaces.
inline std::string Spaces(std::size_t n) { return std::string(n, ' '); }
