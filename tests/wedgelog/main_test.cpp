// Tests of wedgelog's program logic: lines typed into the capture window,
// the records that reach the export file byte for byte, the inactivity
// limits, trouble with the export file shown in the window and the box at
// the end, over a recording window, a clock moved by hand and in-memory
// files, and fault loops over whole transfers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_clock.h"
#include "fake_osfile.h"
#include "fake_runlock.h"
#include "fake_wedgewindow.h"
#include "line_order.h"
#include "main.h"
#include "wedgemessages.h"
#include "wedgeprogram.h"
#include "settingsfile.h"

namespace wedgelog {
namespace {

constexpr const char* kExport = "DCdownload.txt";
// Where the clock stands when a run starts: past what 32 bits of hundredths
// hold (the system has run for some 500 days), so no reading may be cut.
constexpr std::int64_t kStartTicks = std::int64_t{5} << 32;

// The open failure and the write failure of the default export file, as the
// window shows them.
constexpr const char* kHeldText = "Kan bestand: DCdownload.txt Niet openen!|Fout (5): Access Denied";
constexpr const char* kNotSavedText = "Kan bestand: DCdownload.txt Niet opslaan!|Fout (5): Access Denied";
constexpr const char* kDiskFullText = "Kan bestand: DCdownload.txt Niet opslaan!|Fout (112): Disk Full";

// Settings kept in memory; the test may look at the moment they are written.
class WatchedProfileStore : public ProfileStore {
 public:
  std::string Get(const std::string&, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    auto found = values.find(section + "/" + key);
    return found == values.end() ? defaultValue : found->second;
  }
  bool Exists(const std::string&) override { return true; }
  int Put(const std::string&, const std::string& section, const std::string& key,
          const std::string& value) override {
    if (onPut) onPut();
    values[section + "/" + key] = value;
    return 0;
  }
  // wedgelog writes the system's own file, which is written in place: the
  // steps of a replacement are never taken.
  int Duplicate(const std::string&, const std::string&) override { return Unexpected(); }
  int FlushToDisk(const std::string&) override { return Unexpected(); }
  int MoveOver(const std::string&, const std::string&) override { return Unexpected(); }
  void Remove(const std::string&) override { Unexpected(); }
  static int Unexpected() {
    ADD_FAILURE() << "a named settings file was written";
    return 5;
  }
  std::map<std::string, std::string> values;
  std::function<void()> onPut;
};

// The command line "wedgelog.exe" with `parameter` as its parameter 1 (in
// double quotes, so blanks, commas and slashes stay in it).
CommandLine CommandLineWith(const std::string& parameter) {
  return CommandLine::FromLine("wedgelog.exe \"" + parameter + "\"");
}

// One whole program run over in-memory files: the settings opened, the
// program's globals and export file, the window and Main, started as the
// window starts.
struct WedgeRun {
  explicit WedgeRun(OsFile& files, std::string parameter = "", std::int64_t startTicks = kStartTicks)
      : clock(startTicks),
        settings(store),
        options(ReadWedgeOptions(CommandLineWith(parameter))),
        exportFile(files),
        main(options, exportFile, window, clock) {
    settings.Open("");
    main.WindowStart();
  }

  // The collector types `line` and Enter.
  void Type(const std::string& line) {
    window.lineText = line;
    main.OkPressed();
  }
  void TypeAll(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Type(line);
  }

  // The window closes and the program ends: the export file and the
  // settings are closed.
  void End() {
    if (!main.Closed()) main.CancelPressed();
    EndProgram(exportFile, settings, window);
  }

  FakeClock clock;
  FakeWedgeWindow window;
  WatchedProfileStore store;
  SettingsFile settings;
  WedgeOptions options;
  ExportFile exportFile;
  Main main;
};

// One export line as it lies on disk: code padded to 24, ";", quantity, CR LF.
std::string Line(const std::string& code, const std::string& quantity) {
  return code + std::string(24 - code.size(), ' ') + ";" + quantity + "\r\n";
}

struct LinesCase {
  const char* name;
  std::vector<std::string> typed;
  std::string expected;
};

TEST(WedgelogLines, TypedLinesBecomeRecords) {
  const std::string ean = "8711234567890";
  const std::vector<LinesCase> cases = {
      {"article then quantity", {ean, "2"}, Line(ean, "2")},
      {"article then article gets 1", {"ARTICLE1", "ARTICLE2", "7"}, Line("ARTICLE1", "1") + Line("ARTICLE2", "7")},
      {"empty line gives 1", {"ARTICLE1", ""}, Line("ARTICLE1", "1")},
      {"blank line gives 1", {"ARTICLE1", "   "}, Line("ARTICLE1", "1")},
      {"quantity before any article", {"5", "ARTICLE1", "ARTICLE2"}, Line("ARTICLE1", "5")},
      {"leading blanks kept in quantity", {"ARTICLE1", "  5"}, Line("ARTICLE1", "  5")},
      {"quantity not checked as a number", {"ARTICLE1", "x-"}, Line("ARTICLE1", "x-")},
      {"three-digit quantity", {"ARTICLE1", "999"}, Line("ARTICLE1", "999")},
      {"4 and 7 characters dropped", {"ARTICLE1", "1234", "1234567", "3"}, Line("ARTICLE1", "3")},
      {"8 characters is an article", {"12345678", "4"}, Line("12345678", "4")},
      {"article cut at 24", {"123456789012345678901234567890", "2"}, Line("123456789012345678901234", "2")},
      {"leading blanks of an article kept", {"  ARTICLE", "2"}, Line("  ARTICLE", "2")},
      {"pending article dropped at close", {"ARTICLE1", "2", "ARTICLE2"}, Line("ARTICLE1", "2")},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOsFile files;
    WedgeRun run(files);
    run.TypeAll(c.typed);
    run.End();
    EXPECT_EQ(files.Contents(kExport), c.expected);
    EXPECT_TRUE(run.window.messages.empty());
  }
}

TEST(WedgelogLines, RecordBytesAndFieldState) {
  FakeOsFile files;
  WedgeRun run(files);
  run.Type("8711234567890");
  EXPECT_EQ(run.main.Loc().code, "8711234567890");
  EXPECT_EQ(run.window.lineText, "");  // the field is emptied for the next line
  run.Type("2");
  run.End();
  // 13 digits, 11 blanks, ";", "2", CR, LF.
  EXPECT_EQ(files.Contents(kExport), "8711234567890           ;2\r\n");
  EXPECT_EQ(files.Contents(kExport).size(), 28u);
}

TEST(WedgelogLines, QuantityBeforeArticleWaitsInStuks) {
  FakeOsFile files;
  WedgeRun run(files);
  run.Type("5");
  EXPECT_EQ(run.main.Loc().stuks.View(), "5  ");
  EXPECT_FALSE(files.Exists(kExport));  // nothing written, so nothing made
  run.Type("ARTICLE1");
  EXPECT_EQ(run.main.Loc().stuks.View(), "5  ");
  run.Type("ARTICLE2");
  EXPECT_TRUE(run.main.Loc().stuks.IsBlank());
  EXPECT_EQ(run.main.Loc().code, "ARTICLE2");
}

TEST(WedgelogFile, MadeOnlyWhenTheFirstRecordIsWritten) {
  FakeOsFile files;
  files.SetFile(kExport, "earlier run\r\n");
  {
    WedgeRun run(files);
    run.TypeAll({"5", "", "ARTICLE1"});  // no record: the article is still pending
    run.End();
  }
  EXPECT_EQ(files.Contents(kExport), "earlier run\r\n");
  {
    WedgeRun run(files);
    run.TypeAll({"ARTICLE1", "2"});
    run.End();
  }
  EXPECT_EQ(files.Contents(kExport), Line("ARTICLE1", "2"));
}

// The export file's trouble composed from wedgelog's texts, as the box lays
// it out: the file held by another program.
TEST(WedgelogFile, OpenFailureMessageHasTwoLines) {
  FakeOsFile files;
  files.SetFile(kExport, "");
  files.HoldByOtherProgram(kExport);
  ExportFile exportFile(files);
  EXPECT_EQ(exportFile.CreateAndOpen(kExport), 5);
  EXPECT_EQ(MessageBoxText(exportFile.Message(msg::kNotOpened, 5)),
            "Kan bestand: DCdownload.txt Niet openen!\r\nFout (5): Access Denied");
}

TEST(WedgelogFile, FirstParameterNamesTheFile) {
  struct Case {
    std::string parameter;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"", kExport},
      {"   ", kExport},
      {"C:\\Data Collector\\export 1.txt", "C:\\Data Collector\\export 1.txt"},
      {"EXPORT", "EXPORT"},  // no extension added
      {std::string(255, 'n'), std::string(255, 'n')},  // the longest name that fits
      {std::string(250, 'n') + "      ", std::string(250, 'n')},  // trailing blanks are no part of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    FakeOsFile files;
    WedgeRun run(files, c.parameter);
    run.TypeAll({"ARTICLE1", "2"});
    run.End();
    EXPECT_EQ(run.exportFile.Name(), c.file);
    EXPECT_EQ(files.Contents(c.file), Line("ARTICLE1", "2"));
  }
}

// The collector's article and quantity lines for records 1 to `count`, and
// the export file they give.
std::vector<std::string> Pairs(int from, int to) {
  std::vector<std::string> lines;
  for (int n = from; n <= to; ++n) {
    lines.push_back("ARTICLE-" + std::to_string(1000 + n));
    lines.push_back(std::to_string(n % 1000));
  }
  return lines;
}
std::string PairLines(int from, int to) {
  std::string bytes;
  for (int n = from; n <= to; ++n) bytes += Line("ARTICLE-" + std::to_string(1000 + n), std::to_string(n % 1000));
  return bytes;
}

// The export file held by another program while the collector types: no
// box takes the keyboard, the window says what is wrong, and the records
// wait. Once the file is free they follow in order, with the next line or at
// the next tick, and the window shows its instructions again. A program that
// only reads the old export and lets others write it (the consuming
// application) keeps the file from being emptied though an Open would be
// allowed: the records wait all the same, so the export never holds an
// earlier run's records with this run's behind them.
TEST(WedgelogFile, HeldFileShowsInTheWindowAndKeepsTheRecords) {
  struct Hold {
    const char* name;
    void (FakeOsFile::*hold)(const std::string&, bool);
  };
  for (const Hold& h : {Hold{"writers shut out", &FakeOsFile::HoldByOtherProgram},
                        Hold{"read with writing shared", &FakeOsFile::ReadByOtherProgram}}) {
    for (bool typeAfterRelease : {true, false}) {
      SCOPED_TRACE(std::string(h.name) + (typeAfterRelease ? ", next line writes them" : ", next tick writes them"));
      FakeOsFile files;
      files.SetFile(kExport, "held by another program\r\n");
      (files.*h.hold)(kExport, true);
      WedgeRun run(files);
      run.TypeAll(Pairs(1, 14));
      run.clock.Advance(100);
      run.main.TimerTick();
      EXPECT_TRUE(run.window.messages.empty());  // no box while the collector types
      EXPECT_EQ(run.window.problem, kHeldText);
      EXPECT_EQ(run.window.lineText, "");        // every line was taken
      EXPECT_FALSE(run.main.Loc().geopend);
      EXPECT_EQ(files.Contents(kExport), "held by another program\r\n");

      (files.*h.hold)(kExport, false);
      if (typeAfterRelease) {
        run.TypeAll(Pairs(15, 16));
      } else {
        run.clock.Advance(100);
        run.main.TimerTick();
      }
      EXPECT_EQ(run.window.problem, "");
      EXPECT_EQ(run.window.problems, (std::vector<std::string>{kHeldText, ""}));
      run.End();
      EXPECT_TRUE(run.window.messages.empty());
      EXPECT_EQ(files.Contents(kExport), PairLines(1, typeAfterRelease ? 16 : 14));
    }
  }
}

// Still held when the window closes: the one box comes now, with the number
// of records that are not in the file.
TEST(WedgelogFile, HeldPastTheEndIsShownOnceWithTheCount) {
  FakeOsFile files;
  files.SetFile(kExport, "held by another program\r\n");
  files.HoldByOtherProgram(kExport);
  WedgeRun run(files);
  run.TypeAll(Pairs(1, 8));
  run.TypeAll({"PENDING-ARTICLE"});  // pending at close: dropped as always, not counted
  EXPECT_TRUE(run.window.messages.empty());
  run.End();
  ASSERT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(run.window.messages[0].text, std::string(kNotSavedText) + "|Aantal niet opgeslagen regels: 8");
  EXPECT_EQ(run.window.messages[0].caption, "Uitlezen DC");
  EXPECT_EQ(run.window.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(files.OpenHandles(), 0);
  EXPECT_EQ(files.Contents(kExport), "held by another program\r\n");
}

TEST(WedgelogFile, OpenFailureNamesTheFileWithoutTrailingBlanks) {
  FakeOsFile files;
  files.FailCreate(3);
  files.FailOpen(3);
  WedgeRun run(files, "X:\\nowhere\\out.txt");
  run.TypeAll({"ARTICLE1", "1"});
  EXPECT_EQ(run.window.problem, "Kan bestand: X:\\nowhere\\out.txt Niet openen!|Fout (3): Path Not Found");
  EXPECT_TRUE(run.window.messages.empty());
}

// A write that fails in the middle of a transfer: the refused record and
// every later one wait, and go to the file oldest first once a write works
// again; nothing doubled, nothing in part, no box when all got through. A
// short write is no failure: the rest of the bytes follow at once.
TEST(WedgelogFile, WriteFailureInTheMiddleKeepsEveryRecord) {
  struct Case {
    const char* name;
    std::function<void(FakeOsFile&)> fault;  // set after record 10
    int spaceBackAfter;                      // the fault is lifted after this record (61: after the last line)
    bool shown;                              // the trouble shows in the window while it lasts
  };
  const std::vector<Case> cases = {
      {"one write fails", [](FakeOsFile& f) { f.FailWrite(1, 112); }, 0, true},
      {"one write is short", [](FakeOsFile& f) { f.ShortWrite(1, 10); }, 0, false},
      {"disk full for a moment", [](FakeOsFile& f) { f.FailEveryWrite(112); }, 45, true},
      {"disk full until after the last line", [](FakeOsFile& f) { f.FailEveryWrite(112); }, 61, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOsFile files;
    WedgeRun run(files);
    run.TypeAll(Pairs(1, 10));
    c.fault(files);
    for (int n = 11; n <= 60; ++n) {
      run.TypeAll(Pairs(n, n));
      if (n == c.spaceBackAfter) files.ClearFaults();
    }
    EXPECT_EQ(run.window.problem, c.spaceBackAfter == 61 ? kDiskFullText : "");
    if (c.spaceBackAfter == 61) {
      EXPECT_NE(run.exportFile.Unwritten(), 0u);
      files.ClearFaults();
      run.clock.Advance(100);
      run.main.TimerTick();
      EXPECT_EQ(run.window.problem, "");
    }
    EXPECT_EQ(run.window.problems, c.shown ? (std::vector<std::string>{kDiskFullText, ""}) : std::vector<std::string>{});
    run.End();
    EXPECT_TRUE(run.window.messages.empty());
    EXPECT_EQ(files.Contents(kExport), PairLines(1, 60));
  }
}

// The final write-out fails: the box says so, with the code, its text and the
// number of records the file lacks; the file ends with a whole line.
TEST(WedgelogFile, FailedWriteOutAtProgramEndIsShownWithTheCount) {
  FakeOsFile files;
  WedgeRun run(files);
  run.TypeAll(Pairs(1, 35));
  files.FailEveryWrite(112);
  run.TypeAll(Pairs(36, 40));  // refused: they wait in the write buffer
  run.End();
  ASSERT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(run.window.messages[0].text, std::string(kDiskFullText) + "|Aantal niet opgeslagen regels: 5");
  EXPECT_EQ(run.window.messages[0].caption, "Uitlezen DC");
  EXPECT_EQ(files.OpenHandles(), 0);
  EXPECT_EQ(files.Contents(kExport), PairLines(1, 35));
}

// Windows ends the session while wedgelog waits: the records typed are in
// the file and the file is closed before the handler returns, after which
// Windows ends the process. Nothing is shown.
TEST(WedgelogFile, SessionEndWritesOutAndClosesTheExportFile) {
  FakeOsFile files;
  WedgeRun run(files);
  run.TypeAll(Pairs(1, 3));
  run.TypeAll({"PENDING-ARTICLE"});
  EXPECT_TRUE(run.main.EndSessionQuery());
  run.main.SessionEnds();
  EXPECT_EQ(files.OpenHandles(), 0);
  EXPECT_EQ(files.Contents(kExport), PairLines(1, 3));
  EXPECT_EQ(run.window.closeCalls, 1);
  EXPECT_TRUE(run.window.messages.empty());
  // If Windows lets the program run on, its own end adds nothing.
  run.End();
  EXPECT_TRUE(run.window.messages.empty());
  EXPECT_EQ(files.Contents(kExport), PairLines(1, 3));
}

// The export file is on disk and closed before the settings are written: a
// slow settings write, or a process killed during it, cannot cost a record.
TEST(WedgelogFile, ExportFileIsClosedBeforeTheSettings) {
  FakeOsFile files;
  WedgeRun run(files);
  run.TypeAll(Pairs(1, 3));
  int puts = 0;
  run.store.onPut = [&] {
    ++puts;
    EXPECT_EQ(files.OpenHandles(), 0);
    EXPECT_EQ(files.Contents(kExport), PairLines(1, 3));
  };
  run.End();
  EXPECT_GT(puts, 0);  // the bookkeeping section was written
  EXPECT_EQ(run.store.values.count("__Dont_Touch_Me__/Sectors"), 1u);
}

// An OsFile over FakeOsFile that fails one chosen call of a run (counted
// from 1 over every call), or that call and every later call of its kind (a
// failure that lasts: the disk stays full, the file stays held). A failing
// write writes half its bytes first, as a disk that fills up does; a failing
// close still lets the handle go.
class FaultyOsFile : public OsFile {
 public:
  FaultyOsFile(FakeOsFile& files, int failAt, bool lasting) : files_(files), failAt_(failAt), lasting_(lasting) {}

  int FullPath(const std::string& name, std::string* fullPath) override {
    return Fails("FullPath") ? kInvalidFilename : files_.FullPath(name, fullPath);
  }
  int Identity(const std::string& path, FileIdentity* identity) override { return files_.Identity(path, identity); }
  int CreateEmpty(const std::string& path) override { return Fails("CreateEmpty") ? kCode : files_.CreateEmpty(path); }
  int OpenShared(const std::string& path, int accessMode, Handle* handle) override {
    return Fails("OpenShared") ? kCode : files_.OpenShared(path, accessMode, handle);
  }
  int Size(Handle handle, std::uint64_t* size) override { return Fails("Size") ? kCode : files_.Size(handle, size); }
  int WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
              std::size_t* written) override {
    *written = 0;
    if (!Fails("WriteAt")) return files_.WriteAt(handle, offset, data, length, written);
    files_.WriteAt(handle, offset, data, length / 2, written);
    return kCode;
  }
  int Truncate(Handle handle, std::uint64_t length) override {
    return Fails("Truncate") ? kCode : files_.Truncate(handle, length);
  }
  int Flush(Handle handle) override { return Fails("Flush") ? kCode : files_.Flush(handle); }
  int CloseFile(Handle handle) override {
    bool fails = Fails("CloseFile");
    int code = files_.CloseFile(handle);
    return fails ? kCode : code;
  }

  std::vector<std::string> calls;  // the name of every call so far

 private:
  static constexpr int kCode = 112;
  bool Fails(const char* name) {
    calls.push_back(name);
    int n = static_cast<int>(calls.size());
    if (n == failAt_) failing_ = name;
    return n == failAt_ || (lasting_ && failing_ == name);
  }
  FakeOsFile& files_;
  int failAt_;
  bool lasting_;
  std::string failing_;  // the kind of call that failed
};

// The closing box's count of records not saved.
std::size_t CountInBox(const std::string& text) {
  const std::string label = "|Aantal niet opgeslagen regels: ";
  std::size_t at = text.rfind(label);
  return at == std::string::npos ? 0 : std::stoul(text.substr(at + label.size()));
}

// A whole transfer of 60 records with timer ticks in between, over the
// export an earlier run left, repeated once per OS call of the fault-free
// run with only that call failing, and once more with that call and every
// later one of its kind failing. Every run must end normally, leave the file
// closed holding whole lines of this run only, the first records in order
// and nothing twice (or, when it never made the file empty, the old export
// as it was), and count every missing record in the closing box; a single
// failure before the program end loses nothing and shows no box.
TEST(WedgelogFaultLoop, EveryOsCallFailedInTurnOverAWholeTransfer) {
  constexpr int kRecords = 60;
  const std::string oldExport = Line("EARLIER-RUN", "1");
  struct Outcome {
    std::string file;
    std::vector<FakeWedgeWindow::Message> boxes;
    int openHandles;
    int closeCalls;
    std::vector<std::string> calls;
    std::size_t callsBeforeEnd;
  };
  auto transfer = [&oldExport](int failAt, bool lasting) {
    FakeOsFile files;
    files.SetFile(kExport, oldExport);
    FaultyOsFile os(files, failAt, lasting);
    WedgeRun run(os);
    for (int n = 1; n <= kRecords; ++n) {
      run.TypeAll(Pairs(n, n));
      if (n % 10 == 0) {
        run.clock.Advance(100);
        run.main.TimerTick();
        run.main.PauseTimerTick();
      }
    }
    std::size_t callsBeforeEnd = os.calls.size();
    run.End();
    return Outcome{files.Contents(kExport), run.window.messages, files.OpenHandles(), run.window.closeCalls,
                   os.calls, callsBeforeEnd};
  };

  Outcome clean = transfer(0, false);
  ASSERT_EQ(clean.file, PairLines(1, kRecords));
  ASSERT_TRUE(clean.boxes.empty());
  const int callCount = static_cast<int>(clean.calls.size());
  ASSERT_GE(callCount, 9);  // name, create, name, open, size, writes, flush, close

  for (int failAt = 1; failAt <= callCount; ++failAt) {
    for (bool lasting : {false, true}) {
      SCOPED_TRACE("call " + std::to_string(failAt) + " (" + clean.calls[failAt - 1] + ")" +
                   (lasting ? " and all later ones" : " alone"));
      Outcome run = transfer(failAt, lasting);
      EXPECT_EQ(run.openHandles, 0);
      EXPECT_EQ(run.closeCalls, 1);
      int lines = 0;
      if (run.file != oldExport) {
        for (char ch : run.file) lines += ch == '\n' ? 1 : 0;
        EXPECT_EQ(run.file, PairLines(1, lines));  // whole lines of this run, in order, none twice
      }
      std::size_t missing = static_cast<std::size_t>(kRecords - lines);
      bool failedBeforeEnd = static_cast<std::size_t>(failAt) <= clean.callsBeforeEnd;
      if (!lasting && failedBeforeEnd) {
        EXPECT_EQ(missing, 0u);
        EXPECT_TRUE(run.boxes.empty());
        continue;
      }
      if (missing == 0 && run.boxes.empty()) continue;
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_EQ(run.boxes[0].text.rfind("Kan bestand: DCdownload.txt Niet opslaan!|Fout (", 0), 0u);
      if (missing > 0) {
        EXPECT_EQ(CountInBox(run.boxes[0].text), missing);
      }
    }
  }
}

// An OsFile over FakeOsFile that notes, as each call begins, what the
// export file would hold if the process died at that moment (everything
// written so far) and if the power failed then (what the last flush put on
// disk), with the number of records taken and flushed by then, which the
// test keeps up to date.
class CrashWatch : public OsFile {
 public:
  struct Moment {
    std::string call;
    std::string killed;    // the file after a kill now
    std::string powerCut;  // the file after a power cut now
    int taken;             // records taken before this call
    int paused;            // records taken before the last pause of a second
  };

  explicit CrashWatch(FakeOsFile& files) : files_(files) {}

  int FullPath(const std::string& name, std::string* fullPath) override {
    Note("FullPath");
    return files_.FullPath(name, fullPath);
  }
  int Identity(const std::string& path, FileIdentity* identity) override { return files_.Identity(path, identity); }
  int CreateEmpty(const std::string& path) override {
    Note("CreateEmpty");
    return files_.CreateEmpty(path);
  }
  int OpenShared(const std::string& path, int accessMode, Handle* handle) override {
    Note("OpenShared");
    return files_.OpenShared(path, accessMode, handle);
  }
  int Size(Handle handle, std::uint64_t* size) override {
    Note("Size");
    return files_.Size(handle, size);
  }
  int WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
              std::size_t* written) override {
    Note("WriteAt");
    return files_.WriteAt(handle, offset, data, length, written);
  }
  int Truncate(Handle handle, std::uint64_t length) override {
    Note("Truncate");
    return files_.Truncate(handle, length);
  }
  int Flush(Handle handle) override {
    Note("Flush");
    const int code = files_.Flush(handle);
    if (code == 0) onDisk_ = files_.Contents(kExport);
    return code;
  }
  int CloseFile(Handle handle) override {
    Note("CloseFile");
    return files_.CloseFile(handle);
  }

  int taken = 0;
  int paused = 0;
  std::vector<Moment> moments;

 private:
  void Note(const char* call) { moments.push_back(Moment{call, files_.Contents(kExport), onDisk_, taken, paused}); }

  FakeOsFile& files_;
  std::string onDisk_;
};

// A whole transfer at the collector's pace, in bursts of ten records with a
// pause of a second after each, stopped dead at each OS call in turn: a kill
// there leaves every record taken before it in the file, and a power cut
// every record taken before the last pause; always whole lines in order.
TEST(WedgelogCrashLoop, EveryRecordTakenSurvivesAStopAtAnyOsCall) {
  constexpr int kRecords = 60;
  FakeOsFile files;
  CrashWatch watch(files);
  {
    WedgeRun run(watch);
    for (int n = 1; n <= kRecords; ++n) {
      for (const std::string& line : Pairs(n, n)) {
        run.Type(line);
        run.clock.Advance(3);  // a line every 30 ms
        run.main.PauseTimerTick();
      }
      watch.taken = n;
      if (n % 10 == 0) {
        run.clock.Advance(kPauseBeforeFlush);
        run.main.TimerTick();
        run.main.PauseTimerTick();
        watch.paused = n;
      }
    }
    run.End();
  }
  ASSERT_EQ(files.Contents(kExport), PairLines(1, kRecords));
  ASSERT_GT(watch.moments.size(), static_cast<std::size_t>(kRecords));
  auto wholeLines = [](const std::string& file) {
    int lines = 0;
    for (char ch : file) lines += ch == '\n' ? 1 : 0;
    return file == PairLines(1, lines) ? lines : -1;
  };
  for (std::size_t i = 0; i < watch.moments.size(); ++i) {
    const CrashWatch::Moment& at = watch.moments[i];
    SCOPED_TRACE("call " + std::to_string(i + 1) + " (" + at.call + "), " + std::to_string(at.taken) + " taken");
    EXPECT_GE(wholeLines(at.killed), at.taken);
    EXPECT_GE(wholeLines(at.powerCut), at.paused);
  }
}

// Each record is in the file the moment it is taken, in one write of its
// own with the same bytes as ever; the flush to the disk waits for a pause
// of a second, so a burst costs no disk write per record, and comes once
// per pause. A pending article moves the pause on like any line.
TEST(WedgelogDurability, EachRecordIsWrittenAtOnceAndFlushedAtAPause) {
  FakeOsFile files;
  WedgeRun run(files);
  for (int n = 1; n <= 40; ++n) {
    run.TypeAll(Pairs(n, n));
    run.clock.Advance(4);  // a pair every 40 ms
    run.main.PauseTimerTick();
    ASSERT_EQ(files.Contents(kExport), PairLines(1, n));
  }
  EXPECT_EQ(files.WriteCalls(), 40);
  EXPECT_EQ(files.FlushCalls(), 0);
  run.clock.Advance(kPauseBeforeFlush - 5);
  run.main.PauseTimerTick();
  EXPECT_EQ(files.FlushCalls(), 0);
  run.clock.Advance(1);
  run.main.PauseTimerTick();
  EXPECT_EQ(files.FlushCalls(), 1);
  run.clock.Advance(kPauseBeforeFlush);
  run.main.PauseTimerTick();
  EXPECT_EQ(files.FlushCalls(), 1);  // nothing written since

  run.TypeAll(Pairs(41, 41));
  run.TypeAll({"PENDING-ARTICLE"});
  run.clock.Advance(kPauseBeforeFlush - 1);
  run.main.PauseTimerTick();
  EXPECT_EQ(files.FlushCalls(), 1);
  run.clock.Advance(1);
  run.main.PauseTimerTick();
  EXPECT_EQ(files.FlushCalls(), 2);
  run.End();
  EXPECT_EQ(files.Contents(kExport), PairLines(1, 41));
  EXPECT_EQ(files.WriteCalls(), 41);
  EXPECT_TRUE(run.window.messages.empty());
}

// A refused write of a record, or a refused flush at a pause: shown in the
// window, kept, and tried again at the next tick of the pause timer; at the
// end the box counts what never got through.
TEST(WedgelogDurability, RefusedWriteOrFlushIsKeptShownAndTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(FakeOsFile&)> fault;  // set before record 10
    std::string fileMeanwhile;               // the file until the next try
    int flushes;                             // flushes made, the refused one included
  };
  const std::vector<Case> cases = {
      {"write refused", [](FakeOsFile& f) { f.FailWrite(1, 112); }, PairLines(1, 9), 1},
      {"flush refused", [](FakeOsFile& f) { f.FailFlush(112); }, PairLines(1, 10), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOsFile files;
    WedgeRun run(files);
    run.TypeAll(Pairs(1, 9));
    c.fault(files);
    run.TypeAll(Pairs(10, 10));
    EXPECT_EQ(files.Contents(kExport), c.fileMeanwhile);
    run.clock.Advance(kPauseBeforeFlush);
    run.main.PauseTimerTick();
    run.main.PauseTimerTick();
    EXPECT_EQ(run.window.problems, (std::vector<std::string>{kDiskFullText, ""}));
    EXPECT_EQ(files.Contents(kExport), PairLines(1, 10));
    EXPECT_EQ(files.FlushCalls(), c.flushes);
    run.End();
    EXPECT_TRUE(run.window.messages.empty());
  }
  FakeOsFile files;
  WedgeRun run(files);
  run.TypeAll(Pairs(1, 10));
  files.FailEveryWrite(112);
  run.TypeAll(Pairs(11, 20));
  run.clock.Advance(kPauseBeforeFlush);
  run.main.PauseTimerTick();
  run.End();
  ASSERT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(CountInBox(run.window.messages[0].text), 10u);
  EXPECT_EQ(files.Contents(kExport), PairLines(1, 10));
}

TEST(WedgelogInactivity, NoLineWithinTenMinutesClosesWithoutAFile) {
  FakeOsFile files;
  files.SetFile(kExport, "kept\r\n");
  WedgeRun run(files);
  run.clock.Advance(kWaitBeforeFirstLine);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 0);  // equal is not enough
  run.clock.Advance(1);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 1);
  run.End();
  EXPECT_EQ(files.Contents(kExport), "kept\r\n");
}

TEST(WedgelogInactivity, SixSecondsAfterTheLastRecord) {
  FakeOsFile files;
  WedgeRun run(files);
  run.Type("ARTICLE1");
  run.clock.Advance(300);
  run.Type("2");  // record written now
  run.clock.Advance(kWaitWhileReceiving);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 0);
  run.clock.Advance(1);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 1);
  // Closed: a later line is not taken.
  run.Type("ARTICLE2");
  run.Type("3");
  run.End();
  EXPECT_EQ(files.Contents(kExport), Line("ARTICLE1", "2"));
}

TEST(WedgelogInactivity, ShortLineEndsTheLongWait) {
  FakeOsFile files;
  WedgeRun run(files);
  run.Type("1234");  // dropped, but data has started to flow
  EXPECT_FALSE(run.main.Loc().eerste);
  run.clock.Advance(kWaitWhileReceiving + 1);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 1);
}

TEST(WedgelogInactivity, EveryLineTakenRestartsTheWait) {
  FakeOsFile files;
  WedgeRun run(files);
  // The transfer starts 20 seconds after the window opened ...
  run.clock.Advance(2000);
  run.Type("ARTICLE1");
  run.clock.Advance(500);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 0);
  // ... and pauses 5 seconds between an article and its quantity.
  run.Type("ARTICLE2");
  run.clock.Advance(500);
  run.main.TimerTick();
  run.Type("4");
  run.End();
  EXPECT_EQ(run.window.closeCalls, 1);  // only the End above
  EXPECT_EQ(files.Contents(kExport), Line("ARTICLE1", "1") + Line("ARTICLE2", "4"));
}

TEST(WedgelogInactivity, AcceptedTextIsMeasuredButNotTaken) {
  FakeOsFile files;
  WedgeRun run(files);
  run.clock.Advance(2000);
  run.window.lineText = "ARTICLE1";
  run.main.LineAccepted();
  EXPECT_EQ(run.window.lineText, "ARTICLE1");  // stays in the field
  EXPECT_EQ(run.main.Loc().regel, "ARTICLE1");
  EXPECT_EQ(run.main.Loc().lengte, 8);
  EXPECT_FALSE(run.main.Loc().eerste);
  EXPECT_TRUE(run.main.Loc().code.IsBlank());
  EXPECT_EQ(run.main.Loc().laatste, kStartTicks + 2000);
  EXPECT_GT(run.window.focusLineCalls, 1);

  // A blank text neither ends the long wait nor restarts it.
  FakeOsFile files2;
  WedgeRun blank(files2);
  blank.clock.Advance(2000);
  blank.window.lineText = "  ";
  blank.main.LineAccepted();
  EXPECT_TRUE(blank.main.Loc().eerste);
  EXPECT_EQ(blank.main.Loc().laatste, kStartTicks);
}

// The limits are differences of two readings of the running clock. Where a
// 32-bit counter of hundredths would wrap (signed or unsigned) between the
// window's start and the limit, a reading or a difference kept in 32 bits
// ends the window at once or never; 64 bits end it exactly at the limit.
TEST(WedgelogInactivity, LimitsHoldWhereA32BitCounterWouldWrap) {
  const std::vector<std::int64_t> starts = {
      (std::int64_t{1} << 31) - 100,  // a signed 32-bit reading turns negative
      (std::int64_t{1} << 32) - 100,  // an unsigned one starts again at 0
  };
  for (std::int64_t start : starts) {
    SCOPED_TRACE(start);
    for (bool receiving : {false, true}) {
      SCOPED_TRACE(receiving ? "receiving" : "waiting");
      FakeOsFile files;
      WedgeRun run(files, "", start);
      if (receiving) run.TypeAll({"ARTICLE1", "1"});
      const std::int32_t limit = receiving ? kWaitWhileReceiving : kWaitBeforeFirstLine;
      run.clock.Advance(limit);
      run.main.TimerTick();
      EXPECT_EQ(run.window.closeCalls, 0);
      run.clock.Advance(1);
      run.main.TimerTick();
      EXPECT_EQ(run.window.closeCalls, 1);
      run.End();
      EXPECT_EQ(files.Contents(kExport), receiving ? Line("ARTICLE1", "1") : "");
    }
  }
}

TEST(WedgelogInactivity, SystemClockRunsForward) {
  Clock& clock = SystemClock();
  std::int64_t before = clock.Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  std::int64_t after = clock.Ticks();
  EXPECT_GE(after - before, 10);
  EXPECT_LT(after - before, 6000);  // not milliseconds or another unit
  EXPECT_GE(clock.Ticks(), after);
}

// -- interruptions: keys of the collector that went elsewhere ----------------

// The collector types `keys` one at a time into the line field, as the
// window receives them: "\r" is Enter (the Ok button), any other character
// goes to the end of the field (up to its 128 characters). A "!" is not a
// key: another window takes the activation at that instant; a "?" is a key
// that went to that window, as the keyboard's witness sees it; a "~" is 4
// seconds without keys. A "\n" is an Enter typed before the last
// interruption was noticed: it waited in the window's input queue meanwhile.
void TypeKeys(WedgeRun& run, const std::string& keys) {
  for (char key : keys) {
    if (key == '\n') {
      run.main.OkPressed(true);
    } else if (key == '!') {
      run.main.LostActivation();
    } else if (key == '?') {
      run.main.KeysWentElsewhere();
    } else if (key == '~') {
      run.clock.Advance(400);
    } else if (key == '\r') {
      run.main.OkPressed();
    } else if (run.window.lineText.size() < 128) {
      run.window.lineText += key;
    }
  }
}

// The box after interruptions, as ReportInterruptions words it.
std::string InterruptedBox(int times, int articles) {
  return "Het uitlezen is onderbroken: toetsen zijn naar een ander venster gegaan (" + std::to_string(times) +
         " keer).|Er kunnen regels ontbreken. Aantal niet opgeslagen regels: " + std::to_string(articles) +
         " of meer.|Verstuur de gegevens opnieuw vanaf de DataCollector.";
}

struct InterruptionCase {
  const char* name;
  std::string keys;      // what reaches the line field; "!" where the activation is lost
  std::string expected;  // the export file
  int times;             // interruptions told in the box (0: no box)
  int articles;          // articles told as not written
};

// Each case is a way an interruption damages the keys that reach the field;
// whatever comes in the field after it, nothing altered is written.
TEST(WedgelogInterruption, DamagedLinesAreNotWrittenAndAreTold) {
  const std::vector<InterruptionCase> cases = {
      // "ART-0002" lost its start: alone it would be an article "-0002-XB".
      {"start of an article went elsewhere", "ART-0001\r5\rART-!0002-XB\r390\rART-0003\r7\r",
       Line("ART-0001", "5") + Line("ART-0003", "7"), 1, 1},
      // 390 would be booked as 0.
      {"start of a quantity went elsewhere", "ART-0001\r39!0\rART-0003\r7\r", Line("ART-0003", "7"), 1, 1},
      // The quantity line went elsewhere whole: the article would get the
      // next line's quantity, or 1.
      {"quantity line went elsewhere", "ART-0001\r!ART-0002\r4\rART-0003\rART-0004\r2\r",
       Line("ART-0003", "1") + Line("ART-0004", "2"), 1, 2},
      // The Enter went elsewhere: two lines run together in the field.
      {"two lines run together", "ART-0001\r2\rART-0002!ART-0003\r3\rART-0004\r4\r",
       Line("ART-0001", "2") + Line("ART-0004", "4"), 1, 1},
      // Lines after the damaged one are skipped up to an article line: a
      // quantity or a line of 4 to 7 characters may be a damaged record's.
      {"skipped up to the next article", "ART-0001\r2\r!ART-0002\r9\r12345\r\rART-0003\r3\r",
       Line("ART-0001", "2") + Line("ART-0003", "3"), 1, 1},
      // A quantity waiting for its article is not used after an interruption.
      {"waiting quantity dropped", "5\r!ART-0001\rART-0002\rART-0003\r", Line("ART-0002", "1"), 1, 1},
      // Nothing had come and nothing was typed: no transfer was under way.
      {"before the first key", "!ART-0001\r2\r", Line("ART-0001", "2"), 0, 0},
      {"two interruptions", "ART-0001\r2\r!ART-0002\r3\rART-0003\r!4\rART-0004\r5\r",
       Line("ART-0001", "2") + Line("ART-0004", "5"), 2, 2},
      // The witness: keys seen going elsewhere, one interruption per line.
      {"witness in the middle of a line", "ART-0001\r2\rART-???0002\r3\rART-0003\r4\r",
       Line("ART-0001", "2") + Line("ART-0003", "4"), 1, 1},
      {"witness between two lines", "ART-0001\r2\r??ART-0002\r3\r?ART-0003\r4\rART-0004\r5\r",
       Line("ART-0001", "2") + Line("ART-0004", "5"), 2, 2},
      // The window was in the background when the collector began: the
      // first line's start went elsewhere.
      {"witness before the first line", "??T-0001\r5\rART-0002\r3\r", Line("ART-0002", "3"), 1, 1},
      // The till's own keyboard, seconds before the transfer: nothing lost.
      {"keys elsewhere long before", "???~ART-0001\r2\r", Line("ART-0001", "2"), 0, 0},
  };
  for (const InterruptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOsFile files;
    WedgeRun run(files);
    TypeKeys(run, c.keys);
    EXPECT_EQ(run.window.problem, c.times > 0 ? msg::kInterruptedInWindow : "");
    run.End();
    EXPECT_EQ(files.Contents(kExport), c.expected);
    if (c.times == 0) {
      EXPECT_TRUE(run.window.messages.empty());
      continue;
    }
    ASSERT_EQ(run.window.messages.size(), 1u);
    EXPECT_EQ(run.window.messages[0].text, InterruptedBox(c.times, c.articles));
    EXPECT_EQ(run.window.messages[0].caption, "Uitlezen DC");
    EXPECT_EQ(run.window.messages[0].icon, MessageIcon::Warning);
  }
}

// The window says it at once and keeps saying it; trouble with the export
// file goes first while it lasts, then the interruption shows again. Keys
// at one of the window's buttons count like a lost activation, and neither
// takes the activation back without the other.
TEST(WedgelogInterruption, ShownAtOnceBesideTheFileTrouble) {
  FakeOsFile files;
  WedgeRun run(files);
  TypeKeys(run, "ART-0001\r2\rART-00");
  int toTop = run.window.bringToTopCalls;
  run.main.KeysMissed();
  EXPECT_EQ(run.window.bringToTopCalls, toTop);
  EXPECT_EQ(run.window.problem, msg::kInterruptedInWindow);
  files.HoldByOtherProgram(kExport);  // the file opened at the first record: writes go on
  run.main.LostActivation();
  EXPECT_EQ(run.window.bringToTopCalls, toTop + 1);
  EXPECT_EQ(run.window.lineText, "ART-00");  // the half line stays in the field, not taken
  TypeKeys(run, "02\r3\rART-0003\r4\r");
  EXPECT_EQ(run.window.problem, msg::kInterruptedInWindow);
  run.End();
  EXPECT_EQ(files.Contents(kExport), Line("ART-0001", "2") + Line("ART-0003", "4"));
  ASSERT_EQ(run.window.messages.size(), 1u);
  // One damaged line, "ART-0002", however often the activation went.
  EXPECT_EQ(run.window.messages[0].text, InterruptedBox(1, 1));
}

// Opened lazily, the export file shows its trouble before the interruption
// comes; once the file takes the records the interruption shows.
TEST(WedgelogInterruption, FileTroubleFirstThenTheInterruption) {
  FakeOsFile files;
  files.HoldByOtherProgram(kExport);
  WedgeRun run(files);
  TypeKeys(run, "ART-0001\r2\r!ART-0002\r");
  EXPECT_EQ(run.window.problem, kHeldText);
  files.HoldByOtherProgram(kExport, false);
  run.main.TimerTick();
  EXPECT_EQ(run.window.problem, msg::kInterruptedInWindow);
  run.End();
  EXPECT_EQ(files.Contents(kExport), Line("ART-0001", "2"));
  ASSERT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(run.window.messages[0].text, InterruptedBox(1, 1));
}

// A whole transfer, interrupted once at every instant in turn, with the
// next 0 to 40 keys going to the other window: every record in the file is
// one the collector sent, exact and in order, and whenever one is missing
// the box says so, with a count no higher than are missing. Without the
// keyboard's witness from the first key on; with it from before the first.
TEST(WedgelogInterruption, EveryInstantOfATransferWithKeysLost) {
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"8711234567890", "2"}, {"ART-0016-xb", "939"}, {"12345678", "1"}, {"ARTIKEL-MET-EEN-LANGE-CODE-28", "390"},
      {"8711234567906", "23"}, {"ART-0017", "1"}, {"8711234567913", "838"}};
  std::string keys;
  std::vector<std::string> expected;
  for (const auto& [code, quantity] : sent) {
    keys += code + "\r" + (quantity == "1" ? "" : quantity) + "\r";  // an empty line gives 1
    expected.push_back(Line(code.substr(0, 24), quantity));
  }
  int runs = 0;
  int told = 0;
  for (bool witness : {false, true}) {
  // Without the witness a lost activation before the first key cannot be
  // told from a click before the transfer.
  for (std::size_t at = witness ? 0 : 1; at <= keys.size(); ++at) {
    for (std::size_t lost : {0, 1, 3, 12, 40}) {
    // The window may notice the interruption late: the last keys typed
    // before it still wait in its input queue, and come after the notice.
    for (std::size_t queued : {0, 1, 4, 15}) {
      if (queued > at || (!witness && at == queued)) continue;
      SCOPED_TRACE("interrupted before key " + std::to_string(at) + ", " + std::to_string(lost) + " keys lost, " +
                   std::to_string(queued) + " queued" + (witness ? ", seen by the witness" : ""));
      FakeOsFile files;
      WedgeRun run(files);
      std::string late = keys.substr(at - queued, queued);
      std::replace(late.begin(), late.end(), '\r', '\n');
      std::string reaching = keys.substr(0, at - queued) + "!" + late;
      if (witness) reaching += std::string(std::min(lost, keys.size() - at), '?');
      if (at + lost < keys.size()) reaching += keys.substr(at + lost);
      TypeKeys(run, reaching);
      run.End();
      std::vector<std::string> written;
      const std::string contents = files.Exists(kExport) ? files.Contents(kExport) : "";
      for (std::size_t from = 0; from < contents.size();) {
        std::size_t end = contents.find("\r\n", from);
        ASSERT_NE(end, std::string::npos);
        written.push_back(contents.substr(from, end + 2 - from));
        from = end + 2;
      }
      EXPECT_TRUE(IsSubsequence(written, expected)) << contents;
      ++runs;
      EXPECT_LE(run.exportFile.Interrupted().times, 1);
      if (written.size() == expected.size()) continue;
      ASSERT_FALSE(run.window.messages.empty()) << "records missing without a word";
      EXPECT_EQ(run.window.messages.back().text.rfind("Het uitlezen is onderbroken", 0), 0u);
      // The number told is never more than are missing.
      EXPECT_LE(run.exportFile.Interrupted().articles, expected.size() - written.size());
      ++told;
    }
    }
  }
  }
  EXPECT_GT(told, runs / 2);
}

TEST(WedgelogWindow, StartValues) {
  FakeOsFile files;
  WedgeRun run(files);
  const LocalData& loc = run.main.Loc();
  EXPECT_EQ(loc.laatste, kStartTicks);
  // The inactivity limits in the clock's hundredths: 10 minutes, 6 seconds.
  EXPECT_EQ(kWaitBeforeFirstLine, 60000);
  EXPECT_EQ(kWaitWhileReceiving, 600);
  EXPECT_TRUE(loc.eerste);
  EXPECT_FALSE(loc.geopend);
  EXPECT_TRUE(loc.regel.IsBlank());
  EXPECT_TRUE(loc.code.IsBlank());
  EXPECT_TRUE(loc.stuks.IsBlank());
  EXPECT_EQ(run.window.focusLineCalls, 1);
}

TEST(WedgelogWindow, WindowEvents) {
  FakeOsFile files;
  WedgeRun run(files);
  run.main.FirstDisplay();
  EXPECT_EQ(run.window.bringToTopCalls, 1);
  int focus = run.window.focusLineCalls;
  run.main.LostActivation();
  EXPECT_EQ(run.window.bringToTopCalls, 2);
  EXPECT_EQ(run.window.focusLineCalls, focus + 1);
  run.main.CancelSelected();
  EXPECT_EQ(run.window.focusLineCalls, focus + 2);
  run.main.LineSelected();
  EXPECT_TRUE(run.window.lineChanged);
  EXPECT_TRUE(run.main.EndSessionQuery());
  EXPECT_EQ(run.window.closeCalls, 0);
  run.main.CancelPressed();
  EXPECT_EQ(run.window.closeCalls, 1);
  run.main.TimerTick();
  run.main.CancelPressed();
  EXPECT_EQ(run.window.closeCalls, 1);  // closed once
}

TEST(WedgelogWindow, TwoRunsInOneProcessShareNothing) {
  FakeOsFile files;
  files.HoldByOtherProgram("first.txt");
  {
    WedgeRun first(files, "first.txt");
    first.TypeAll({"5", "ARTICLE1", "1", "ARTICLE2"});  // kept record, failed open, pending article
    first.End();
    ASSERT_EQ(first.window.messages.size(), 1u);  // the record not saved
    EXPECT_EQ(first.window.messages[0].text,
              "Kan bestand: first.txt Niet opslaan!|Fout (5): Access Denied|Aantal niet opgeslagen regels: 1");
  }
  WedgeRun second(files, "second.txt");
  EXPECT_TRUE(second.main.Loc().eerste);
  EXPECT_TRUE(second.main.Loc().stuks.IsBlank());
  second.TypeAll({"ARTICLE3", "3"});
  second.End();
  EXPECT_TRUE(second.window.messages.empty());
  EXPECT_EQ(files.Contents("second.txt"), Line("ARTICLE3", "3"));
  EXPECT_FALSE(files.Exists("first.txt"));
}

// The name of a run's lock: the identity of the export file's folder and
// the file's name there, whatever way the command line names it (the
// folder through another name too); a name with no full path is locked as
// given.
TEST(WedgelogOneRun, LockIsNamedByTheExportFilesFolderAndName) {
  struct Case {
    std::string parameter;
    std::string folder;  // the folder whose identity the lock holds ("": none)
    std::string name;    // the file's name in it, or the whole lock
  };
  const std::string longName(255, 'n');
  const std::vector<Case> cases = {
      {"", "C:\\Kassa\\", "DCdownload.txt"},
      {"   ", "C:\\Kassa\\", "DCdownload.txt"},
      {"sub\\lijst.txt", "C:\\Kassa\\sub\\", "lijst.txt"},
      {"D:\\lijst.txt", "D:\\", "lijst.txt"},
      {"Q:\\lijst.txt", "C:\\Kassa\\", "lijst.txt"},  // a drive letter mapped onto C:\Kassa
      {longName, "", "wedgelog " + longName},         // past 260 characters with the folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    FakeOsFile files;
    files.SetCurrentFolder("C:\\Kassa\\");
    files.AddFolderName("Q:\\", "C:\\Kassa\\");
    const std::string lock = ExportFileLock(ReadWedgeOptions(CommandLineWith(c.parameter)).exportFile, files);
    if (c.folder.empty()) {
      EXPECT_EQ(lock, c.name);
    } else {
      EXPECT_EQ(lock, FolderLockName("wedgelog", c.folder, files) + "\\" + c.name);
    }
  }
}

// An export file name that does not fit wedgelog's 255 characters (256 and
// more besides trailing blanks) is refused at the start with a box: no
// window, no lock, no setting written, and above all no file written under
// the name cut to 255 (or any other). A name of 255 characters is taken
// whole.
TEST(WedgelogOneRun, ExportNameThatDoesNotFitIsRefused) {
  for (std::size_t length : {255u, 256u, 257u, 258u, 259u, 260u, 300u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".txt";
    FakeOsFile files;
    FakeRunLock locks;
    WatchedProfileStore store;
    SettingsFile settings(store);
    FakeWedgeDesktop desktop;
    FakeClock clock(kStartTicks);
    desktop.captureWindow = [&](const WedgeOptions& options, ExportFile& exportFile) {
      Main main(options, exportFile, desktop.boxes, clock);
      main.WindowStart();
      for (const std::string& line : Pairs(1, 2)) {
        desktop.boxes.lineText = line;
        main.OkPressed();
      }
      main.CancelPressed();
    };
    RunWedgeProgram(WedgeServices{settings, desktop, files, clock, locks, CommandLineWith(name + "  ")});
    if (length == 255) {
      EXPECT_EQ(files.Contents(name), PairLines(1, 2));
      EXPECT_EQ(desktop.windowLocks.size(), 1u);
      continue;
    }
    ASSERT_EQ(desktop.boxes.messages.size(), 1u);
    EXPECT_EQ(desktop.boxes.messages[0].text, "Kan bestand: " + name +
                                                  " Niet openen!|Fout (45): Invalid Filename|De naam is langer dan "
                                                  "255 tekens. Er is niets geschreven.");
    EXPECT_EQ(desktop.boxes.messages[0].caption, "Uitlezen DC");
    EXPECT_EQ(desktop.boxes.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(desktop.windowLocks.empty()) << "a window was opened";
    EXPECT_TRUE(locks.calls.empty());
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(files.Calls(), 0) << "a file was made or written";
  }
}

// Whole program runs through RunWedgeProgram, on shared in-memory files and
// run locks, each with its own settings and desktop; the capture window of
// a run types `lines` and then does `meanwhile`, as a second start would
// come while the window is open.
struct ProgramRun {
  void Start(const std::string& parameter, FakeOsFile& files, FakeRunLock& locks, std::vector<std::string> lines,
             std::function<void()> meanwhile = nullptr) {
    desktop.captureWindow = [&, lines, meanwhile](const WedgeOptions& options, ExportFile& exportFile) {
      Main main(options, exportFile, desktop.boxes, clock);
      main.WindowStart();
      for (const std::string& line : lines) {
        desktop.boxes.lineText = line;
        main.OkPressed();
      }
      if (meanwhile) meanwhile();
      main.CancelPressed();
    };
    RunWedgeProgram(WedgeServices{settings, desktop, files, clock, locks, CommandLineWith(parameter)});
  }

  FakeClock clock{kStartTicks};
  WatchedProfileStore store;
  SettingsFile settings{store};
  FakeWedgeDesktop desktop;
};

// A second start while a run has the export file, named the same or
// another way (letter case, the full path, a drive letter mapped onto its
// folder): it changes no file and no
// setting, brings the running window to the front and ends; the first run
// writes every record once. A start on another file runs side by side. The
// lock goes with the run's end, so the next start runs.
TEST(WedgelogOneRun, SecondStartOnTheSameExportFileShowsTheRunningWindow) {
  struct Case {
    const char* second;
    bool sameFile;
  };
  const std::string exportPath = "C:\\Kassa\\DCdownload.txt";
  for (const Case& c : {Case{"", true}, Case{"dcdownload.TXT", true}, Case{"C:\\KASSA\\DCdownload.txt", true},
                        Case{"Q:\\DCDOWNLOAD.txt", true}, Case{"andere.txt", false}}) {
    SCOPED_TRACE(c.second);
    FakeOsFile files;
    files.SetCurrentFolder("C:\\Kassa\\");
    files.AddFolderName("Q:\\", "C:\\Kassa\\");  // a drive letter mapped onto the folder, as subst does
    const std::string exportLock = FileLockName("wedgelog", exportPath, files);
    files.SetFile(exportPath, "earlier run\r\n");
    FakeRunLock locks;
    ProgramRun first;
    ProgramRun second;
    first.Start("", files, locks, Pairs(1, 3), [&] {
      second.Start(c.second, files, locks, Pairs(4, 5));
    });
    EXPECT_TRUE(first.desktop.boxes.messages.empty());
    EXPECT_EQ(first.desktop.windowLocks, std::vector<std::string>{exportLock});
    EXPECT_TRUE(second.desktop.boxes.messages.empty());
    if (c.sameFile) {
      ASSERT_EQ(second.desktop.shownWindows.size(), 1u);
      EXPECT_EQ(RunLockKey(second.desktop.shownWindows[0]), RunLockKey(first.desktop.windowLocks[0]));
      EXPECT_TRUE(second.desktop.windowLocks.empty());
      EXPECT_TRUE(second.store.values.empty());  // not even the bookkeeping section
      EXPECT_EQ(files.Contents(exportPath), PairLines(1, 3));
    } else {
      EXPECT_TRUE(second.desktop.shownWindows.empty());
      EXPECT_EQ(second.desktop.windowLocks,
                std::vector<std::string>{FileLockName("wedgelog", "C:\\Kassa\\andere.txt", files)});
      EXPECT_EQ(files.Contents("C:\\Kassa\\andere.txt"), PairLines(4, 5));
      EXPECT_EQ(files.Contents(exportPath), PairLines(1, 3));
    }
    EXPECT_FALSE(first.store.values.empty());

    ProgramRun next;
    next.Start("", files, locks, Pairs(6, 6));
    EXPECT_TRUE(next.desktop.shownWindows.empty());
    EXPECT_EQ(files.Contents(exportPath), PairLines(6, 6));
  }
}

// A lock the system cannot make does not cost the transfer: the run goes on
// as it would without one.
TEST(WedgelogOneRun, LockThatCannotBeMadeDoesNotStopTheRun) {
  FakeOsFile files;
  FakeRunLock locks;
  locks.failure = 1450;
  ProgramRun run;
  run.Start("", files, locks, Pairs(1, 2));
  EXPECT_EQ(run.desktop.windowLocks.size(), 1u);
  EXPECT_TRUE(run.desktop.shownWindows.empty());
  EXPECT_EQ(files.Contents(kExport), PairLines(1, 2));
}

}  // namespace
}  // namespace wedgelog
