// The till's importer of the delivery contract, word for word, through
// rounds of what a shop does to it: an operator who scans between runs and
// while the till books, erases that fail for several rounds (some erase
// and still report failure), scan.exe stopped dead at a random call, the
// importer killed between its import and its commit, a disk that fills up,
// a second scanner swapped in and the first put back, the same articles
// scanned again after an erase. An oracle that knows every scan taken
// judges it: nothing lost, nothing booked twice, no scan erased before it
// was booked. The same loop run with the older six-line protocol finds its
// losses and doublings, which shows the oracle can see them.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "deliverystate.h"
#include "lasterror.h"
#include "scan_fixture.h"
#include "scanoptions.h"

namespace {

using Multiset = std::map<std::string, int>;

// a is contained in b, counting repeats.
bool Within(const Multiset& a, const Multiset& b) {
  for (const auto& [line, n] : a) {
    auto it = b.find(line);
    if (it == b.end() || it->second < n) return false;
  }
  return true;
}

// The export line of one scanned unit (an article of 8 to 10 characters
// and its quantity digits), built from the layout rule.
std::string UnitLine(const std::string& article, const std::string& digits) {
  if (digits.empty()) return article;
  return article + std::string(25 - article.size() - digits.size(), ' ') + digits;
}

// One scanned unit on a scanner: its records and the line it makes.
struct Unit {
  std::vector<std::string> records;  // whole records, frame bytes included
  std::string line;
};

// The contract's importer, lines 1 to 10, as a till's application would
// write it; `mine` and `booked` are its database.
struct Till {
  std::string mine = "0";             // line 1
  std::vector<std::string> booked;    // the lines imported, in order
};

enum class RoundEnd { Empty, NothingNow, TooOld, KeepsFilling, ImporterKilled };

struct Counts {
  int importerRounds = 0, scanRuns = 0, kills = 0, importerKills = 0, failedErases = 0, erasedButFailed = 0,
      fullDisks = 0, swaps = 0, scans = 0, rescans = 0, doubts = 0, messages = 0, tooOld = 0;
};

class DeliveryRoundsTest : public ScanTest {
 protected:
  // The shop's two scanners; `cradle` is the one on the cradle.
  std::vector<std::string> scanners[2];
  int cradle = 0;
  std::vector<Unit> onScanner[2];      // units on each scanner, in order
  std::vector<Unit> lastErased[2];     // what each scanner held at its last erase
  Multiset scanned;                    // every unit line ever scanned
  Multiset erasedUnits;                // every unit line a scanner was erased of
  bool erasedSinceOpenErase[2] = {false, false};
  std::set<std::string> opened;        // the open erases seen
  int nextArticle = 0;
  std::mt19937 random{20261214};
  Counts counts;
  const char* model = "CS1504";
  std::string frameAfter;  // the bytes after the text: changes per test

  int Chance(int percent) { return static_cast<int>(random() % 100) < percent; }

  // The record as the attached model delivers it.
  std::string Record(const std::string& text) {
    if (std::string(model) == "CS2000") return "\x01" + text;
    // The four bytes after the text: the same in every record, or not.
    std::string after = "\x11\x12\x13\x14";
    if (frameAfter == "distinct") after[0] = static_cast<char>(1 + random() % 120);
    return std::string("\x01\x02", 2) + text + after;
  }

  void ScanUnit(int which, const Unit& unit) {
    onScanner[which].push_back(unit);
    for (const std::string& r : unit.records) scanners[which].push_back(r);
    ++scanned[unit.line];
    ++counts.scans;
  }

  // The operator scans a few articles with their quantities; on a scanner
  // just erased, now and then the same articles as before.
  void Operator(int which) {
    if (scanners[which].empty() && !lastErased[which].empty() && Chance(30)) {
      for (const Unit& unit : lastErased[which]) ScanUnit(which, unit);
      ++counts.rescans;
      return;
    }
    const int n = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < n; ++i) {
      const std::string article = std::string(which == 0 ? "A" : "B") + "-" + std::to_string(1000 + nextArticle++);
      std::string digits;
      Unit unit;
      unit.records.push_back(Record(article));
      if (Chance(60)) {
        digits = std::to_string(1 + random() % 99);
        for (char d : digits) unit.records.push_back(Record(std::string("AA") + d));
      }
      unit.line = UnitLine(article, digits);
      ScanUnit(which, unit);
    }
  }

  // The scan texts of whole records (the frame bytes taken off).
  ScanTexts TextsOf(const std::vector<std::string>& records) const {
    ScanTexts texts;
    const bool cs2000 = std::string(model) == "CS2000";
    const std::size_t before = cs2000 ? 1 : 2;
    const std::size_t after = cs2000 ? 0 : 4;
    for (const std::string& r : records) texts.emplace_back(r.substr(before, r.size() - before - after));
    return texts;
  }

  // The scanner on the cradle into the fake driver, and back. The truth a
  // person would know of an erase left open: was this scanner erased since?
  void Dock() { driver.records = scanners[cradle]; }
  void Undock() {
    const bool erasedNow = driver.records.empty() && !scanners[cradle].empty();
    if (erasedNow) erasedSinceOpenErase[cradle] = true;
    DeliveryState state;
    if (ParseDeliveryState(files.Contents(kDeliveryStateFile), &state)) {
      for (const BookedScans& set : state.booked) {
        if (set.eraseBegun && BeginsWith(TextsOf(scanners[cradle]), set.scans) && !set.scans.empty() &&
            !opened.count(set.scans.front().ClippedString() + std::to_string(set.scans.size()))) {
          opened.insert(set.scans.front().ClippedString() + std::to_string(set.scans.size()));
          erasedSinceOpenErase[cradle] = erasedNow;
        }
      }
    }
    if (erasedNow) {
      // Erased: every unit on it must have been booked by then.
      for (const Unit& unit : onScanner[cradle]) ++erasedUnits[unit.line];
      lastErased[cradle] = onScanner[cradle];
      onScanner[cradle].clear();
    }
    ASSERT_TRUE(driver.records.empty() || driver.records == scanners[cradle]) << "scan changed the scanner's records";
    scanners[cradle] = driver.records;
  }

  // Line 3: one run of scan.exe with the round's disturbances.
  void RunScan(const Till& till, const std::string& extra = "") {
    ++counts.scanRuns;
    driver.calls.clear();
    Dock();
    CrashPoint crash(-1);
    int stopAt = -1;
    if (Chance(20)) {
      stopAt = static_cast<int>(random() % 90);
      crash = CrashPoint(stopAt);
      files.crash = &crash;
      store.crash = &crash;
      driver.crash = &crash;
    }
    if (Chance(4)) {
      files.FailEveryWriteFrom(1 + static_cast<int>(random() % 40), 112);
      ++counts.fullDisks;
    }
    RunProgram("DOWNLOAD.TXT /GELEVERD:" + till.mine + extra);
    if (stopAt >= 0 && crash.Calls() >= stopAt) ++counts.kills;  // the run got that far: stopped dead there
    files.crash = nullptr;
    store.crash = nullptr;
    driver.crash = nullptr;
    files.ClearFaults();
    Undock();
    CheckNothingErasedUnbooked(till);
  }

  void CheckNothingErasedUnbooked(const Till& till) {
    Multiset booked;
    for (const std::string& line : till.booked) ++booked[line];
    ASSERT_TRUE(Within(erasedUnits, booked)) << "a scan was erased before it was booked";
    ASSERT_TRUE(Within(booked, scanned)) << "a line booked twice, or one that was never scanned";
  }

  int Number(const std::string& key) { return static_cast<int>(SettingsNumber(Setting(key))); }

  // Lines 2 to 10 of the contract. A person answers the doubtful erase
  // (the one case the contract hands to a person) with the truth.
  RoundEnd ImporterRound(Till& till) {
    ++counts.importerRounds;
    for (int i = 0; i < 20; ++i) {                                    // line 2
      RunScan(till);                                                  // line 3
      const int lastError = Number("LastError");                      // line 4
      const std::string levering = Setting("Levering");
      if (Number("Meldingen") > 0) ++counts.messages;                 // line 5
      if (lastError == 0) return RoundEnd::Empty;                     // line 6
      if (lastError < 0) {                                            // line 7
        if (lastError == kLastErrorEraseDoubt) AnswerDoubt(till);
        return RoundEnd::NothingNow;
      }
      if (levering == "<absent>" || levering.empty() || levering == till.mine) {  // line 8
        ++counts.tooOld;
        return RoundEnd::TooOld;
      }
      const std::vector<std::string> lines = Lines(ExportFile());    // line 9: one transaction
      if (Chance(8)) {
        ++counts.importerKills;
        return RoundEnd::ImporterKilled;
      }
      for (const std::string& line : lines) till.booked.push_back(line);
      till.mine = levering;
      if (Chance(25)) Operator(cradle);  // scans taken while the till booked
    }
    return RoundEnd::KeepsFilling;                                     // line 10
  }

  // The person's answer: were the scans on the cradle erased? The oracle
  // knows: units erased but on the scanner again were scanned anew.
  void AnswerDoubt(Till& till) {
    ++counts.doubts;
    const std::string answer = erasedSinceOpenErase[cradle] ? " /WELGEWIST:" : " /NIETGEWIST:";
    RunScan(till, answer + ScansCode(TextsOf(scanners[cradle])));
  }

  // The shop's day: importer rounds with the disturbances between them,
  // then a quiet end until the scanners are empty; the oracle's verdict.
  void Day(int rounds, Till& till) {
    for (int round = 0; round < rounds; ++round) {
      if (Chance(60)) Operator(cradle);
      if (Chance(10)) {
        cradle = 1 - cradle;  // the other scanner on the cradle
        ++counts.swaps;
      }
      driver.clearResult = 0;
      driver.clearErasesAnyway = false;
      if (Chance(25)) {
        driver.clearResult = -1;
        driver.clearErasesAnyway = Chance(30);
        ++(driver.clearErasesAnyway ? counts.erasedButFailed : counts.failedErases);
      }
      if (Chance(5)) till = Till{till.mine, till.booked};  // the till restarts: its database stays
      ImporterRound(till);
      if (HasFatalFailure()) return;
    }
    // The quiet end: no more faults; each scanner docked until it is empty.
    driver.clearResult = 0;
    driver.clearErasesAnyway = false;
    for (int which : {cradle, 1 - cradle}) {
      cradle = which;
      for (int i = 0; i < 10 && !(scanners[cradle].empty() && Number("LastError") == 0); ++i) {
        ImporterRoundQuiet(till);
      }
      ASSERT_TRUE(scanners[cradle].empty()) << "scanner " << which << " never emptied";
    }
    Multiset booked;
    for (const std::string& line : till.booked) ++booked[line];
    EXPECT_EQ(booked, scanned) << "lost or doubled scans";
  }

  void ImporterRoundQuiet(Till& till) {
    for (int i = 0; i < 20; ++i) {
      ++counts.scanRuns;
      Dock();
      RunProgram("DOWNLOAD.TXT /GELEVERD:" + till.mine);
      Undock();
      const int lastError = Number("LastError");
      if (lastError == 0) return;
      if (lastError < 0) {
        if (lastError == kLastErrorEraseDoubt) AnswerDoubt(till);
        return;
      }
      for (const std::string& line : Lines(ExportFile())) till.booked.push_back(line);
      till.mine = Setting("Levering");
    }
  }

  void Start(const char* modelCode, const char* after) {
    model = modelCode;
    frameAfter = after;
    driver.model = modelCode;
    SetSetting("Device", modelCode);
    SetSetting("Silent", "1");
  }

  std::string Summary() const {
    const Counts& c = counts;
    return "importer rounds " + std::to_string(c.importerRounds) + ", scan runs " + std::to_string(c.scanRuns) +
           ", scan killed " + std::to_string(c.kills) + ", importer killed " + std::to_string(c.importerKills) +
           ", failed erases " + std::to_string(c.failedErases) + " (+" + std::to_string(c.erasedButFailed) +
           " that erased), full disks " + std::to_string(c.fullDisks) + ", swaps " + std::to_string(c.swaps) +
           ", scans " + std::to_string(c.scans) + " (" + std::to_string(c.rescans) + " same again), doubtful " +
           std::to_string(c.doubts) + ", rounds with messages " + std::to_string(c.messages) + ", too old " +
           std::to_string(c.tooOld);
  }
};

TEST_F(DeliveryRoundsTest, ThePrintedImporterKeepsEveryScanOnceThroughAShopsDay) {
  struct Kind {
    const char* model;
    const char* after;  // the bytes after the text: equal in every record, distinct, none (CS2000)
  };
  for (const Kind& kind : {Kind{"CS1504", "equal"}, Kind{"CS1504", "distinct"}, Kind{"CS2000", "none"}}) {
    SCOPED_TRACE(std::string(kind.model) + ", trailing bytes " + kind.after);
    ResetFakes();
    scanners[0].clear();
    scanners[1].clear();
    onScanner[0].clear();
    onScanner[1].clear();
    lastErased[0].clear();
    lastErased[1].clear();
    scanned.clear();
    erasedUnits.clear();
    opened.clear();
    erasedSinceOpenErase[0] = erasedSinceOpenErase[1] = false;
    counts = Counts();
    cradle = 0;
    Start(kind.model, kind.after);
    Till till;
    Day(400, till);
    std::printf("%s, %s: %s\n", kind.model, kind.after, Summary().c_str());
    EXPECT_GT(counts.kills, 20);
    EXPECT_GT(counts.failedErases, 20);
    EXPECT_GT(counts.swaps, 10);
    EXPECT_GT(counts.importerKills, 5);
    if (HasFatalFailure()) return;
  }
}

// The older six lines (delete the export, download, book, /DELETE) under
// the same day: the oracle finds scans lost or booked twice.
TEST_F(DeliveryRoundsTest, TheSameDayFindsTheSixLineProtocolsFaults) {
  Start("CS1504", "equal");
  Till till;
  Multiset booked;
  for (int round = 0; round < 200; ++round) {
    if (Chance(60)) Operator(cradle);
    driver.clearResult = Chance(25) ? -1 : 0;
    driver.clearErasesAnyway = Chance(30);
    Dock();
    files.SetFile("DOWNLOAD.TXT", "");                     // 1. delete the export file
    RunProgram();                                          // 2. download
    Undock();
    if (Number("LastError") > 0) {                         // 3., 4. book a positive result
      for (const std::string& line : Lines(ExportFile())) ++booked[line];
    }
    if (Chance(25)) Operator(cradle);                      // a scan while the till books
    Dock();
    RunProgram("/DELETE");                                 // 5., 6. erase
    Undock();
  }
  int lost = 0, doubled = 0;
  for (const auto& [line, n] : scanned) {
    const int got = booked.count(line) ? booked.at(line) : 0;
    lost += std::max(0, n - got);
    doubled += std::max(0, got - n);
  }
  std::printf("six lines, 200 rounds: %d scans lost, %d booked twice or more\n", lost, doubled);
  EXPECT_GT(lost, 0);
  EXPECT_GT(doubled, 0);
}

}  // namespace
