// Tests of wedgelog's program logic: lines typed into the capture window,
// the records that reach the export file byte for byte, the inactivity
// limits, and the error boxes, over a recording window, a settable clock and
// in-memory files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_clock.h"
#include "fake_osfile.h"
#include "fake_wedgewindow.h"
#include "main.h"
#include "program.h"

namespace wedgelog {
namespace {

constexpr const char* kExport = "DCdownload.txt";
constexpr std::int32_t kNineOClock = 9 * 60 * 60 * 100;

// One whole program run over in-memory files: the program's globals and
// export file, the window and Main, started as the window starts.
struct WedgeRun {
  explicit WedgeRun(FakeOsFile& files, std::string parameter = "", std::int32_t start = kNineOClock)
      : clock(start), program(parameter, files), main(program, window, clock) {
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

  // The window closes and the program ends: the export file is closed.
  void End() {
    if (!main.Closed()) main.CancelPressed();
    program.CloseExportFile(window);
  }

  FakeClock clock;
  FakeWedgeWindow window;
  Program program;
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

TEST(WedgelogFile, FirstParameterNamesTheFile) {
  struct Case {
    std::string parameter;
    std::string file;
  };
  const std::string longName = std::string(300, 'n');
  const std::vector<Case> cases = {
      {"", kExport},
      {"   ", kExport},
      {"C:\\Data Collector\\export 1.txt", "C:\\Data Collector\\export 1.txt"},
      {"EXPORT", "EXPORT"},  // no extension added
      {longName, std::string(255, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    FakeOsFile files;
    WedgeRun run(files, c.parameter);
    run.TypeAll({"ARTICLE1", "2"});
    run.End();
    EXPECT_EQ(run.program.glo.bestand, c.file);
    EXPECT_EQ(files.Contents(c.file), Line("ARTICLE1", "2"));
  }
}

TEST(WedgelogFile, CreateFailingButOpenWorkingAppends) {
  FakeOsFile files;
  files.SetFile(kExport, "OLD\r\n");
  files.FailCreate(5);
  WedgeRun run(files);
  run.TypeAll({"ARTICLE1", "2"});
  run.End();
  EXPECT_EQ(files.Contents(kExport), "OLD\r\n" + Line("ARTICLE1", "2"));
  EXPECT_TRUE(run.window.messages.empty());
}

TEST(WedgelogFile, OpenFailureShowsTheBoxEachTimeAndKeepsTheRecords) {
  FakeOsFile files;
  files.SetFile(kExport, "held by another program\r\n");
  files.HoldByOtherProgram(kExport);
  WedgeRun run(files);
  run.TypeAll({"ARTICLE1", "1", "ARTICLE2", "2"});

  ASSERT_EQ(run.window.messages.size(), 2u);
  for (const FakeWedgeWindow::Message& m : run.window.messages) {
    EXPECT_EQ(m.text, "Kan bestand: DCdownload.txt Niet openen!|Fout (5): Access Denied");
    EXPECT_EQ(m.caption, "Uitlezen DC");
    EXPECT_EQ(m.icon, MessageIcon::Error);
  }
  EXPECT_EQ(run.main.Loc().geopend, 0);
  EXPECT_EQ(files.Contents(kExport), "held by another program\r\n");

  // Once the other program lets go, the kept records come first, in order.
  files.HoldByOtherProgram(kExport, false);
  run.TypeAll({"ARTICLE3", "3"});
  run.End();
  EXPECT_EQ(run.window.messages.size(), 2u);
  EXPECT_EQ(files.Contents(kExport), Line("ARTICLE1", "1") + Line("ARTICLE2", "2") + Line("ARTICLE3", "3"));
}

TEST(WedgelogFile, OpenFailureNamesTheFileWithoutTrailingBlanks) {
  FakeOsFile files;
  files.FailCreate(3);
  files.FailOpen(3);
  WedgeRun run(files, "X:\\nowhere\\out.txt");
  run.TypeAll({"ARTICLE1", "1"});
  ASSERT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(run.window.messages[0].text, "Kan bestand: X:\\nowhere\\out.txt Niet openen!|Fout (3): Path Not Found");
}

TEST(WedgelogFile, FailedWriteOutAtProgramEndIsShown) {
  FakeOsFile files;
  WedgeRun run(files);
  run.TypeAll({"ARTICLE1", "1", "ARTICLE2", "2"});
  files.FailEveryWrite(5);  // the lines are still in the write buffer
  run.End();
  ASSERT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(run.window.messages[0].text, "Kan bestand: DCdownload.txt Niet opslaan!|Fout (5): Access Denied");
  EXPECT_EQ(run.window.messages[0].caption, "Uitlezen DC");
  EXPECT_EQ(run.window.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(WedgelogFile, ProgramEndWithoutAnOpenFileShowsNothing) {
  FakeOsFile files;
  files.HoldByOtherProgram(kExport);
  WedgeRun run(files);
  run.TypeAll({"ARTICLE1", "1"});
  ASSERT_EQ(run.window.messages.size(), 1u);  // the open failure
  run.End();
  EXPECT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(WedgelogInactivity, NoLineWithinTenMinutesClosesWithoutAFile) {
  FakeOsFile files;
  files.SetFile(kExport, "kept\r\n");
  WedgeRun run(files);
  run.clock.now = kNineOClock + kWaitBeforeFirstLine;
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 0);  // equal is not enough
  run.clock.now += 1;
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
  EXPECT_EQ(run.main.Loc().eerste, 0);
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
  EXPECT_EQ(run.main.Loc().eerste, 0);
  EXPECT_TRUE(run.main.Loc().code.IsBlank());
  EXPECT_EQ(run.main.Loc().laatste, kNineOClock + 2000);
  EXPECT_GT(run.window.focusLineCalls, 1);

  // A blank text neither ends the long wait nor restarts it.
  FakeOsFile files2;
  WedgeRun blank(files2);
  blank.clock.Advance(2000);
  blank.window.lineText = "  ";
  blank.main.LineAccepted();
  EXPECT_EQ(blank.main.Loc().eerste, 1);
  EXPECT_EQ(blank.main.Loc().laatste, kNineOClock);
}

TEST(WedgelogInactivity, ElapsedTimeAcrossMidnight) {
  struct Case {
    std::int32_t since, now, elapsed;
  };
  const std::vector<Case> cases = {
      {kNineOClock, kNineOClock + 601, 601},
      {kHundredthsPerDay - 300, 200, 500},
      {kHundredthsPerDay - 1, 0, 1},
      {0, kHundredthsPerDay - 1, kHundredthsPerDay - 1},
      {5000, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.since) + " -> " + std::to_string(c.now));
    EXPECT_EQ(ElapsedSince(c.since, c.now), c.elapsed);
  }
}

TEST(WedgelogInactivity, LimitsHoldAcrossMidnight) {
  FakeOsFile files;
  // Window opened at 23:55: the ten minutes run on past midnight.
  WedgeRun waiting(files, "", kHundredthsPerDay - 30000);
  waiting.clock.now = 20000;  // 00:03:20
  waiting.main.TimerTick();
  EXPECT_EQ(waiting.window.closeCalls, 0);
  waiting.clock.now = 30001;
  waiting.main.TimerTick();
  EXPECT_EQ(waiting.window.closeCalls, 1);

  // A record written at 23:59:57 closes the window at 00:00:04, not before.
  WedgeRun receiving(files, "", kHundredthsPerDay - 300);
  receiving.TypeAll({"ARTICLE1", "1"});
  receiving.clock.now = 200;
  receiving.main.TimerTick();
  EXPECT_EQ(receiving.window.closeCalls, 0);
  receiving.clock.now = 400;
  receiving.main.TimerTick();
  EXPECT_EQ(receiving.window.closeCalls, 1);
}

TEST(WedgelogWindow, StartValues) {
  FakeOsFile files;
  WedgeRun run(files);
  const LocalData& loc = run.main.Loc();
  EXPECT_EQ(loc.laatste, kNineOClock);
  EXPECT_EQ(loc.wacht1, 60000);
  EXPECT_EQ(loc.wacht2, 600);
  EXPECT_EQ(loc.eerste, 1);
  EXPECT_EQ(loc.geopend, 0);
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

TEST(WedgelogWindow, EventsWhileTheBoxIsOpenStartNoSecondStep) {
  FakeOsFile files;
  files.HoldByOtherProgram(kExport);
  WedgeRun run(files);
  run.Type("ARTICLE1");
  int tops = run.window.bringToTopCalls;
  // The user leaves the box open for a minute; the timer and the activation
  // change keep coming, and a line arrives from somewhere.
  run.window.whileMessageOpen = [&run] {
    for (int tick = 0; tick < 60; ++tick) {
      run.clock.Advance(100);
      run.main.TimerTick();
    }
    run.main.LostActivation();
    run.window.lineText = "ARTICLE9";
    run.main.OkPressed();
  };
  run.Type("1");
  EXPECT_EQ(run.window.messages.size(), 1u);
  EXPECT_EQ(run.window.closeCalls, 0);
  EXPECT_EQ(run.window.bringToTopCalls, tops);
  EXPECT_TRUE(run.main.Loc().code.IsBlank());  // ARTICLE9 was not taken

  // The wait counts from the record, after the box has closed.
  run.window.whileMessageOpen = nullptr;
  run.clock.Advance(kWaitWhileReceiving);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 0);
  run.clock.Advance(1);
  run.main.TimerTick();
  EXPECT_EQ(run.window.closeCalls, 1);
}

TEST(WedgelogWindow, TwoRunsInOneProcessShareNothing) {
  FakeOsFile files;
  files.HoldByOtherProgram("first.txt");
  {
    WedgeRun first(files, "first.txt");
    first.TypeAll({"5", "ARTICLE1", "1", "ARTICLE2"});  // kept record, failed open, pending article
    first.End();
    EXPECT_EQ(first.window.messages.size(), 1u);
  }
  WedgeRun second(files, "second.txt");
  EXPECT_EQ(second.main.Loc().eerste, 1);
  EXPECT_TRUE(second.main.Loc().stuks.IsBlank());
  second.TypeAll({"ARTICLE3", "3"});
  second.End();
  EXPECT_TRUE(second.window.messages.empty());
  EXPECT_EQ(files.Contents("second.txt"), Line("ARTICLE3", "3"));
  EXPECT_FALSE(files.Exists("first.txt"));
}

}  // namespace
}  // namespace wedgelog
