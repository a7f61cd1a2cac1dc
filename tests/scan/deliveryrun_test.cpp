// The delivery run (/GELEVERD) as whole program runs with fakes: the state
// file's format, the command line, each named case of the contract (a
// delivery acknowledged, delivered again, erased; failing erases; swapped
// scanners; records that make no line; the doubtful erase), and the till's
// importer run word for word through rounds of an operator who scans,
// erases that fail, kills of scan and of the importer, and swapped
// scanners, judged by an oracle that converts the scans itself.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "deliverystate.h"
#include "lasterror.h"
#include "runlock.h"
#include "scanmessages.h"
#include "scan_fixture.h"
#include "scanoptions.h"

namespace {

ScanTexts Texts(const std::vector<std::string>& scans) {
  ScanTexts texts;
  for (const std::string& scan : scans) texts.emplace_back(scan);
  return texts;
}

// --- The state file ---

DeliveryState SampleState() {
  DeliveryState state;
  state.epoch = "KQRTXAZB";
  state.counter = 7;
  state.lastBooked = "KQRTXAZB6";
  state.booked = {{Texts({"ART1", "AA2", std::string("BIN\x01\xff", 5)}), false}, {Texts({"OTHER"}), true}};
  PendingDelivery p;
  p.number = "KQRTXAZB7";
  p.behind = Texts({"ART1"});
  p.scans = Texts({"ART9", "AA0"});
  p.exportBytes = Line("ART9", "0");
  p.lines = 1;
  state.pending = p;
  return state;
}

TEST(DeliveryStateFile, ReadsBackWhatItWrote) {
  for (const DeliveryState& state : {SampleState(), NewDeliveryState()}) {
    const std::string bytes = FormatDeliveryState(state);
    DeliveryState read;
    ASSERT_TRUE(ParseDeliveryState(bytes, &read));
    EXPECT_EQ(FormatDeliveryState(read), bytes);
    EXPECT_EQ(read.epoch, state.epoch);
    EXPECT_EQ(read.booked.size(), state.booked.size());
    EXPECT_EQ(read.pending.has_value(), state.pending.has_value());
  }
}

// A torn file (cut after any byte, as a full disk or a copy by hand might
// leave it), a changed byte anywhere, or another program's file is never
// taken for a state, empty or not.
TEST(DeliveryStateFile, AnyTornOrChangedFileIsDamaged) {
  const std::string bytes = FormatDeliveryState(SampleState());
  DeliveryState read;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(ParseDeliveryState(bytes.substr(0, n), &read)) << "cut after " << n << " bytes";
    std::string changed = bytes;
    changed[n] = static_cast<char>(changed[n] ^ 0x04);
    EXPECT_FALSE(ParseDeliveryState(changed, &read)) << "byte " << n << " changed";
  }
  EXPECT_FALSE(ParseDeliveryState(bytes + "x", &read));
  EXPECT_FALSE(ParseDeliveryState("[Scanner]\r\nLastError=3\r\n", &read));
}

TEST(DeliveryStateFile, NumbersAreLettersAndDigitsAndNeverRepeat) {
  DeliveryState a = NewDeliveryState();
  DeliveryState b = NewDeliveryState();
  EXPECT_NE(a.epoch, b.epoch) << "two states made one after the other share an epoch";
  const std::string first = NextDeliveryNumber(a);
  EXPECT_TRUE(IsValidKenmerk(first)) << first;
  EXPECT_NE(first, NextDeliveryNumber(a));
  EXPECT_NE(first, "0");
}

// --- The command line ---

TEST(DeliveryOptionsTest, ReadOnceWithTheirRefusals) {
  struct Case {
    const char* parameters;
    bool given;
    const char* delivered;
    EraseAnswer answer;
    const char* refusal;  // start of the refusal, "" for none
    const char* exportFile;
  } cases[] = {
      {"DOWNLOAD.TXT /GELEVERD:0", true, "0", EraseAnswer::None, "", "DOWNLOAD.TXT"},
      {"OUT.TXT /geleverd:KQRTXAZB12", true, "KQRTXAZB12", EraseAnswer::None, "", "OUT.TXT"},
      {"/GELEVERD:0", true, "0", EraseAnswer::None, "", "DOWNLOAD.TXT"},
      {"X.TXT /GELEVERD:A1 /NIETGEWIST:3X0A1B2C3D", true, "A1", EraseAnswer::NotErased, "", "X.TXT"},
      {"X.TXT /GELEVERD:A1 /WELGEWIST:3X0A1B2C3D", true, "A1", EraseAnswer::Erased, "", "X.TXT"},
      {"X.TXT /GELEVERD", true, "", EraseAnswer::None, "/GELEVERD moet 1 tot 32", "X.TXT"},
      {"X.TXT /GELEVERD:", true, "", EraseAnswer::None, "/GELEVERD moet 1 tot 32", "X.TXT"},
      {"X.TXT /GELEVERD:12-3", true, "12-3", EraseAnswer::None, "/GELEVERD moet 1 tot 32", "X.TXT"},
      {"X.TXT /GELEVERD:1 /GELEVERD:2", true, "2", EraseAnswer::None, "/GELEVERD is meer dan eens", "X.TXT"},
      {"X.TXT /GELEVERD:1 /DELETE", true, "1", EraseAnswer::None, "/DELETE kan niet samen met /GELEVERD", "X.TXT"},
      {"X.TXT /GELEVERD:1 /NAGEBOEKT:G.TXT /KENMERK:T", true, "1", EraseAnswer::None,
       "/GELEVERD kan niet samen met /NAGEBOEKT", "X.TXT"},
      {"X.TXT /NIETGEWIST:3X0A1B2C3D", false, "", EraseAnswer::NotErased, "/NIETGEWIST hoort bij /GELEVERD",
       "X.TXT"},
      {"X.TXT /GELEVERD:1 /NIETGEWIST:A /WELGEWIST:A", true, "1", EraseAnswer::NotErased,
       "/NIETGEWIST en /WELGEWIST kunnen niet samen", "X.TXT"},
      // A "/" splits the parameter: the code is "a" (which no scanner has).
      {"X.TXT /GELEVERD:1 /WELGEWIST:a/b", true, "1", EraseAnswer::Erased, "", "X.TXT"},
      // A value with a "/" is split: "C:/x" gives the number "C:" (refused)
      // and a parameter "/x" that is no option.
      {"X.TXT /GELEVERD:C:/x", true, "C:", EraseAnswer::None, "/GELEVERD moet 1 tot 32", "X.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    const ScanOptions options = ReadScanOptions(CommandLine::FromLine(std::string("scan.exe ") + c.parameters));
    EXPECT_EQ(options.delivery.given, c.given);
    EXPECT_EQ(options.delivery.delivered, c.delivered);
    EXPECT_EQ(options.delivery.answer, c.answer);
    EXPECT_EQ(options.delivery.refusal.rfind(c.refusal, 0), 0u) << options.delivery.refusal;
    if (c.refusal[0] == '\0') {
      EXPECT_EQ(options.delivery.refusal, "");
    }
    EXPECT_EQ(options.exportFile, c.exportFile);
    EXPECT_FALSE(options.deleteRun && options.delivery.refusal.empty()) << "an erase beside a delivery";
  }
}

// No option begins with another's name or with /DELETE, and none is the
// start of another: an older scan.exe takes none of them for another.
TEST(DeliveryOptionsTest, NoOptionIsThePrefixOfAnother) {
  const std::vector<std::string> names = {kDeleteSwitch,         kDeliveredOption,      kNotErasedOption,
                                          kErasedOption,         kDownloadBehindOption, kGuardedEraseOption,
                                          kKenmerkOption};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      if (a != b) {
        EXPECT_NE(a.rfind(b, 0), 0u) << a << " begins with " << b;
      }
    }
  }
}

// --- Whole runs ---

class DeliveryRunTest : public ScanTest {
 protected:
  DeliveryRunTest() { SetSetting("Silent", "1"); }

  // One run of the contract's line 3 with `mine`; returns LastError.
  std::string Run(const std::string& mine, const std::string& extra = "") {
    RunProgram("DOWNLOAD.TXT /GELEVERD:" + mine + extra);
    return Setting("LastError");
  }
  void Scan(const std::vector<std::string>& scans) {
    for (const std::string& scan : scans) driver.AddBarcode(scan);
  }
  DeliveryState State() const {
    DeliveryState state;
    EXPECT_TRUE(ParseDeliveryState(files.Contents(kDeliveryStateFile), &state));
    return state;
  }
};

// The contract's main path: a delivery, delivered again byte for byte under
// its number until the till passes the number back, then the erase.
TEST_F(DeliveryRunTest, DeliveredAgainUntilAcknowledgedThenErased) {
  SetSetting("LastError", "22");
  SetSetting("Levering", "OLD");
  Scan({"ART1", "AA2", "LONG-SHELF-CODE-0001"});
  EXPECT_EQ(Run("0"), "2");
  const std::string number = Setting("Levering");
  const std::string delivered = Line("ART1", "2") + Line("LONG-SHELF-CODE-0001");
  EXPECT_EQ(ExportFile(), delivered);
  EXPECT_EQ(Setting("Meldingen"), "0");
  EXPECT_TRUE(IsValidKenmerk(number));

  // Not acknowledged (the till's import failed and it deleted the file; a
  // scan was taken meanwhile): the same delivery again, the new scan waits.
  files.SetFile("DOWNLOAD.TXT", "");
  Scan({"ART3"});
  EXPECT_EQ(Run("0"), "2");
  EXPECT_EQ(Setting("Levering"), number);
  EXPECT_EQ(ExportFile(), delivered);
  EXPECT_FALSE(driver.erased);

  // Acknowledged: the next delivery holds only the new scan.
  EXPECT_EQ(Run(number), "1");
  const std::string second = Setting("Levering");
  EXPECT_NE(second, number);
  EXPECT_EQ(ExportFile(), Line("ART3"));
  EXPECT_FALSE(driver.erased);

  // Acknowledged: the scanner holds only booked scans, and is erased.
  EXPECT_EQ(Run(second), "0");
  EXPECT_TRUE(driver.erased);
  EXPECT_TRUE(driver.records.empty());
  EXPECT_TRUE(State().booked.empty());
  EXPECT_FALSE(State().pending.has_value());
  EXPECT_EQ(Setting("Levering"), "") << "a number beside LastError 0";
  EXPECT_EQ(ExportFile(), Line("ART3")) << "the export file is the till's once delivered";

  // An empty scanner, nothing waiting: 0, and nothing reported.
  EXPECT_EQ(Run(second), "0");
  EXPECT_EQ(driver.CountCalls("csp2ClearData"), 1);
  EXPECT_TRUE(ErrorFileLines().empty());
}

// Erases that fail round after round never deliver the booked scans again
// and never erase a scan that nobody booked; one that erased while it said
// it failed is taken as erased, with no person needed.
TEST_F(DeliveryRunTest, FailingErasesKeepTheBookedScansBooked) {
  Scan({"ART1", "AA2"});
  ASSERT_EQ(Run("0"), "1");
  const std::string number = Setting("Levering");
  driver.clearResult = -1;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("failing erase " + std::to_string(round));
    EXPECT_EQ(Run(number), std::to_string(kLastErrorNotErased));
    EXPECT_EQ(driver.records.size(), 2u);
    EXPECT_EQ(ErrorFileLines().back(), "Scanner kon niet worden gewist. Fout: -1" + std::string(msg::kBookedStayBooked));
    EXPECT_EQ(Setting("Meldingen"), "1");
  }
  // Scans taken between the failed erases: delivered alone, then all erased.
  Scan({"ART2"});
  EXPECT_EQ(Run(number), "1");
  EXPECT_EQ(ExportFile(), Line("ART2"));
  const std::string second = Setting("Levering");
  driver.clearErasesAnyway = true;  // erases, answers -1
  EXPECT_EQ(Run(second), "0");
  EXPECT_TRUE(driver.records.empty());
  EXPECT_EQ(Setting("Meldingen"), "0");
  EXPECT_TRUE(State().booked.empty());
}

// A second scanner on the cradle holds none of the booked scans: it is
// delivered in full, no person needed; the first scanner, put back later,
// still begins with its booked scans, and only what follows them is new.
TEST_F(DeliveryRunTest, SwappedScannerAndTheFirstPutBack) {
  Scan({"ART1", "AA2"});
  ASSERT_EQ(Run("0"), "1");
  std::string mine = Setting("Levering");
  driver.clearResult = -1;
  ASSERT_EQ(Run(mine), std::to_string(kLastErrorNotErased));
  const std::vector<std::string> first = driver.records;

  driver.records.clear();
  Scan({"ART5", "ART6"});
  EXPECT_EQ(Run(mine), "2");
  EXPECT_EQ(ExportFile(), Line("ART5") + Line("ART6"));
  mine = Setting("Levering");
  driver.clearResult = 0;
  EXPECT_EQ(Run(mine), "0");
  EXPECT_TRUE(driver.records.empty());

  driver.records = first;
  Scan({"ART7"});
  EXPECT_EQ(Run(mine), "1");
  EXPECT_EQ(ExportFile(), Line("ART7"));
  mine = Setting("Levering");
  EXPECT_EQ(Run(mine), "0");
  EXPECT_TRUE(State().booked.empty());
}

// A re-scan of the same articles after a verified erase is new: the booked
// scans are forgotten the moment their erase is verified.
TEST_F(DeliveryRunTest, TheSameArticlesScannedAgainAfterAnEraseAreNew) {
  Scan({"ART1", "AA2"});
  ASSERT_EQ(Run("0"), "1");
  std::string mine = Setting("Levering");
  ASSERT_EQ(Run(mine), "0");
  Scan({"ART1", "AA2"});
  EXPECT_EQ(Run(mine), "1");
  EXPECT_EQ(ExportFile(), Line("ART1", "2"));
}

// Scans that make no line are booked by scan itself (and reported, so a
// person sees them even in silent mode), so the erase is never stuck.
TEST_F(DeliveryRunTest, ScansThatMakeNoLineAreBookedByScanItself) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // delivered and acknowledged first
    std::vector<std::string> then;
    const char* message;
  } cases[] = {
      {"a lone quantity", {}, {"AA3"}, "De eerste barcode is een aantal. Dit aantal wordt genegeerd."},
      {"digits right behind a booked article", {"ART1", "AA2"}, {"AA4"},
       "De eerste nieuwe barcode is een aantal bij het al geboekte artikel ART1 (geboekt aantal: 2). Met de "
       "nieuwe cijfers zou het aantal 24 zijn.|Dit aantal wordt niet geboekt: pas de boeking zo nodig met de "
       "hand aan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakes();
    SetSetting("Silent", "1");
    std::string mine = "0";
    if (!c.before.empty()) {
      Scan(c.before);
      ASSERT_EQ(Run(mine), "1");
      mine = Setting("Levering");
      driver.clearResult = -1;
      ASSERT_EQ(Run(mine), std::to_string(kLastErrorNotErased));
      driver.clearResult = 0;
    }
    Scan(c.then);
    EXPECT_EQ(Run(mine), "0");
    EXPECT_TRUE(driver.records.empty());
    EXPECT_EQ(ErrorFileLines(), std::vector<std::string>{c.message});
    EXPECT_EQ(Setting("Meldingen"), "1");
  }
}

// What scan refuses before it does anything: a damaged state is never
// taken as empty; a number it does not know is not taken for another.
TEST_F(DeliveryRunTest, DamagedStateAndUnknownNumbersChangeNothing) {
  Scan({"ART1"});
  ASSERT_EQ(Run("0"), "1");
  const std::string number = Setting("Levering");
  const std::string state = files.Contents(kDeliveryStateFile);
  struct Case {
    const char* name;
    std::string stateFile;  // "" : none
    std::string mine;
    std::int32_t lastError;
  } cases[] = {
      {"torn state", state.substr(0, state.size() / 2), number, kLastErrorStateDamaged},
      {"state of another program", "[Scanner]\r\n", "0", kLastErrorStateDamaged},
      {"a number of another folder", state, "ZZZZZZZZ4", kLastErrorUnknownDelivery},
      {"state lost, the till booked before", "", number, kLastErrorUnknownDelivery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stateFile.empty()) {
      files = FakeOsFile();
    } else {
      files.SetFile(kDeliveryStateFile, c.stateFile);
    }
    files.SetFile("DOWNLOAD.TXT", "THE TILL'S FILE\r\n");
    driver.calls.clear();
    EXPECT_EQ(Run(c.mine), std::to_string(c.lastError));
    EXPECT_EQ(files.Contents("DOWNLOAD.TXT"), "THE TILL'S FILE\r\n");
    EXPECT_TRUE(driver.calls.empty()) << "the scanner was contacted";
    EXPECT_EQ(Setting("Meldingen"), "1");
    EXPECT_EQ(files.Contents(kDeliveryStateFile), c.stateFile);
  }
}

// An erase cut off by a kill, the scanner still beginning with the booked
// scans: scan cannot tell new scans of the same articles from the old ones.
// It stops, delivers nothing, erases nothing, and takes a person's answer
// only with the code of exactly these scans.
TEST_F(DeliveryRunTest, TheDoubtfulEraseStopsAndTakesOnlyACheckedAnswer) {
  for (EraseAnswer truth : {EraseAnswer::NotErased, EraseAnswer::Erased}) {
    SCOPED_TRACE(truth == EraseAnswer::NotErased ? "not erased" : "erased and scanned again");
    ResetFakes();
    SetSetting("Silent", "1");
    Scan({"ART1", "AA2"});
    ASSERT_EQ(Run("0"), "1");
    const std::string mine = Setting("Levering");
    // Stopped dead right after the clear call, before the count was read
    // again: the erase is open. Not erased: the clear did nothing.
    if (truth == EraseAnswer::NotErased) driver.clearResult = -1;
    CrashPoint dead(0);
    driver.onCall = [&] {
      if (driver.CountCalls("csp2ClearData") > 0) files.crash = store.crash = driver.crash = &dead;
    };
    Run(mine);
    driver.onCall = nullptr;
    files.crash = nullptr;
    store.crash = nullptr;
    driver.crash = nullptr;
    driver.clearResult = 0;
    ASSERT_EQ(State().booked.size(), 1u);
    ASSERT_TRUE(State().booked[0].eraseBegun);
    if (truth == EraseAnswer::Erased) Scan({"ART1", "AA2"});  // the same articles, scanned anew
    ASSERT_EQ(driver.records.size(), 2u);

    const std::string code = ScansCode(Texts({"ART1", "AA2"}));
    EXPECT_EQ(Run(mine), std::to_string(kLastErrorEraseDoubt));
    const std::string expected = "Is de scanner gewist? Het wissen van geboekte scans (2) is onderbroken; de "
                                 "scanner begint nog met die scans. Niets geleverd of gewist.|Niet gewist? Start "
                                 "met /NIETGEWIST:" + code + " erbij.|Opnieuw gescand? Met /WELGEWIST:" + code + ".";
    EXPECT_EQ(ErrorFileLines(), std::vector<std::string>{expected});
    // Whole in Scan_error.txt (255 characters a line) for up to 99999 scans.
    EXPECT_LE(expected.size() + 3 * 4, 255u);
    EXPECT_EQ(driver.records.size(), 2u);
    // A wrong code is no answer.
    EXPECT_EQ(Run(mine, " /NIETGEWIST:1X00000000"), std::to_string(kLastErrorEraseDoubt));
    EXPECT_EQ(driver.records.size(), 2u);

    const std::string answer = truth == EraseAnswer::NotErased ? " /NIETGEWIST:" : " /WELGEWIST:";
    const std::string result = Run(mine, answer + code);
    if (truth == EraseAnswer::NotErased) {
      EXPECT_EQ(result, "0");
      EXPECT_TRUE(driver.records.empty());
    } else {
      EXPECT_EQ(result, "1");
      EXPECT_EQ(ExportFile(), Line("ART1", "2"));
    }
  }
}

// The documented limit, chosen on purpose: after a failed erase the first
// scanner's booked scans stay booked; a second scanner whose first scans are
// the same articles in the same order is taken to begin with them (no record
// names its scanner), so only what follows is delivered. The same scanner
// after a failed erase is by far the more common case, and it must not be
// delivered twice; keeping one scanner per working folder avoids the other.
TEST_F(DeliveryRunTest, ASecondScannerThatSeemsToBeginWithBookedScansIsTakenForIt) {
  Scan({"ART1", "AA2"});
  ASSERT_EQ(Run("0"), "1");
  const std::string mine = Setting("Levering");
  driver.clearResult = -1;
  ASSERT_EQ(Run(mine), std::to_string(kLastErrorNotErased));
  driver.clearResult = 0;
  driver.records.clear();  // the second scanner: the same first articles, then more
  Scan({"ART1", "AA2", "ART9"});
  EXPECT_EQ(Run(mine), "1");
  EXPECT_EQ(ExportFile(), Line("ART9")) << "the second scanner's first scans were taken for the booked ones";
}

// An older scan.exe takes /GELEVERD: in position 2 for nothing and makes a
// plain download, without Levering: the importer's line 8 stops there.
TEST_F(DeliveryRunTest, AnOlderScanExeLeavesNoLevering) {
  Scan({"ART1"});
  RunProgram("DOWNLOAD.TXT");  // what an older scan.exe does with the contract's command line
  EXPECT_EQ(Setting("LastError"), "1");
  EXPECT_EQ(Setting("Levering"), "<absent>");
  // And after a delivery run, an older scan.exe leaves the delivery's number
  // beside its own result: the importer that booked it finds it equal to its own.
  ResetFakes();
  SetSetting("Silent", "1");
  Scan({"ART1"});
  ASSERT_EQ(Run("0"), "1");
  const std::string mine = Setting("Levering");
  RunProgram("DOWNLOAD.TXT");
  EXPECT_EQ(Setting("Levering"), mine);
}

// A folder that booked with 1.3 moves on: its first delivery run takes the
// booked file over (the scans it covers become booked scans, the file is
// renamed), or stops with a line; never an erase in the dark.
TEST_F(DeliveryRunTest, TakesOverA13BookedFile) {
  const std::string a1q2 = Line("ART1", "2");
  const std::string booked = "#GEBOEKT 2 " + std::to_string(a1q2.size()) + "\r\n" + a1q2;
  struct Case {
    const char* name;
    std::string bookedFile;
    std::vector<std::string> otherFiles;  // files of an unfinished 1.3 round
    std::string parameters;
    std::string lastError;
    std::string exportBytes;
    bool takenOver;  // the state made, the booked file renamed
  } cases[] = {
      {"scans behind the booked ones", booked, {}, "/GELEVERD:0 /OVERNEMEN:GEBOEKT.TXT", "1", Line("ART2"), true},
      {"nothing booked", "", {}, "/GELEVERD:0 /OVERNEMEN:GEBOEKT.TXT", "2", a1q2 + Line("ART2"), true},
      {"another scanner", "#GEBOEKT 1 6\r\nOTHER\n", {}, "/GELEVERD:0 /OVERNEMEN:GEBOEKT.TXT",
       std::to_string(kLastErrorNotBooked), "", false},
      {"a 1.3 round busy", booked, {"BOEKING.TXT"}, "/GELEVERD:0 /OVERNEMEN:GEBOEKT.TXT",
       std::to_string(kLastErrorRefused), "", false},
      {"a 1.2 erase waiting", booked, {"NOG-WISSEN.txt"}, "/GELEVERD:0 /OVERNEMEN:GEBOEKT.TXT",
       std::to_string(kLastErrorRefused), "", false},
      {"not the first delivery", booked, {}, "/GELEVERD:K1 /OVERNEMEN:GEBOEKT.TXT",
       std::to_string(kLastErrorRefused), "", false},
      {"the booked file is the export file", booked, {}, "/GELEVERD:0 /OVERNEMEN:DOWNLOAD.TXT",
       std::to_string(kLastErrorRefused), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakes();
    SetSetting("Silent", "1");
    Scan({"ART1", "AA2", "ART2"});
    files.SetFile("GEBOEKT.TXT", c.bookedFile);
    for (const std::string& name : c.otherFiles) files.SetFile(name, "x");
    RunProgram("DOWNLOAD.TXT " + c.parameters);
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(ExportFile(), c.exportBytes);
    EXPECT_EQ(files.Exists(kDeliveryStateFile), c.takenOver);
    EXPECT_EQ(files.Exists("GEBOEKT.TXT.overgenomen"), c.takenOver);
    EXPECT_EQ(files.Exists("GEBOEKT.TXT"), !c.takenOver);
    EXPECT_FALSE(driver.erased);
    if (!c.takenOver) {
      EXPECT_EQ(ErrorFileLines().size(), 1u) << "a refusal without its line";
      continue;
    }
    // The next run acknowledges the delivery and erases: every scan booked
    // once, the 1.3 booking included.
    EXPECT_EQ(Run(Setting("Levering")), "0");
    EXPECT_TRUE(driver.records.empty());
    // A second takeover is refused: the folder delivers already.
    files.SetFile("GEBOEKT.TXT", c.bookedFile);
    RunProgram("DOWNLOAD.TXT /GELEVERD:0 /OVERNEMEN:GEBOEKT.TXT");
    EXPECT_EQ(Setting("LastError"), std::to_string(kLastErrorRefused));
  }
}

// The runs of the integrations before: refused once this folder delivers.
TEST_F(DeliveryRunTest, BookedRunsRefusedOnceTheFolderDelivers) {
  Scan({"ART1"});
  ASSERT_EQ(Run("0"), "1");
  files.SetFile("GEBOEKT.TXT", "");
  for (const char* parameters : {"/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", "/WISGEBOEKT:GEBOEKT.TXT /KENMERK:T1"}) {
    SCOPED_TRACE(parameters);
    driver.calls.clear();
    RunProgram(parameters);
    EXPECT_EQ(Setting("LastError"), std::to_string(kLastErrorRefused));
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(ErrorFileLines().back().rfind("/NAGEBOEKT en /WISGEBOEKT gelden niet meer in deze map", 0), 0u);
  }
}

// Silent means silent under the option: a start refused because another
// scan runs in the folder shows no box; the till reads that run's result.
TEST_F(DeliveryRunTest, SilentRefusalShowsNoBox) {
  for (const char* silent : {"1", "0"}) {
    SCOPED_TRACE(std::string("Silent=") + silent);
    window = FakeScanWindow();
    runLock = FakeRunLock();
    SetSetting("Silent", silent);
    SetSetting("LastError", "-100");
    std::string folder;
    files.FullPath(".", &folder);
    runLock.HoldElsewhere(FolderLockName("scan", folder, files));
    RunProgram("DOWNLOAD.TXT /GELEVERD:0");
    EXPECT_EQ(window.messages.size(), silent[0] == '1' ? 0u : 1u);
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(Setting("LastError"), "-100") << "the running scan's result was changed";
  }
}

}  // namespace

namespace {

// --- Every OS call of a delivery run, failed or stopped dead ---

class DeliveryLoopTest : public DeliveryRunTest {
 protected:
  // What the till has booked before the run under test: the first
  // delivery of ART1 AA2, ART2. With `newScan`, ART3 is scanned after it,
  // so the run under test acknowledges and delivers again; without, it
  // acknowledges and erases.
  void Prepare(bool newScan) {
    ResetFakes();
    SetSetting("Silent", "1");
    Scan({"ART1", "AA2", "ART2"});
    ASSERT_EQ(Run("0"), "2");
    mine_ = Setting("Levering");
    booked_ = Lines(ExportFile());
    if (newScan) Scan({"ART3"});
  }

  // The contract's importer after the run under test, with no more faults,
  // until the scanner is empty; a person answers the doubtful erase with
  // the truth (`erased`: the run under test erased the scanner).
  void Finish(bool erased) {
    for (int run = 0; run < 10; ++run) {
      const std::string lastError = Run(mine_);
      if (lastError == "0") return;
      if (lastError == std::to_string(kLastErrorEraseDoubt)) {
        ASSERT_FALSE(erased) << "a doubt about a scanner that was erased and holds no new scans";
        Run(mine_, " /NIETGEWIST:" + ScansCode(Texts(texts_)));
        continue;
      }
      if (SettingsNumber(lastError) < 0) continue;
      ASSERT_NE(Setting("Levering"), mine_);
      for (const std::string& line : Lines(ExportFile())) booked_.push_back(line);
      mine_ = Setting("Levering");
    }
    FAIL() << "the scanner was never empty";
  }

  // The run under test, with `arm` setting its fault; then the checks.
  void RunAndFinish(bool newScan, const std::function<void()>& arm) {
    Prepare(newScan);
    if (HasFatalFailure()) return;
    texts_.clear();
    for (const std::string& r : driver.records) texts_.push_back(r.substr(2, r.size() - 6));
    driver.erased = false;
    arm();
    window = FakeScanWindow();
    const std::string lastError = Run(mine_);
    const bool erased = driver.erased;
    if (files.crash == nullptr && files.FaultsFired() > 0) {
      EXPECT_TRUE(!ErrorFileLines().empty() || !window.messages.empty()) << "a failed call not reported";
    }
    files.crash = nullptr;
    store.crash = nullptr;
    driver.crash = nullptr;
    files.ClearFaults();
    // What the till may read now: a positive result has its own number and
    // its whole delivery beside it; the state is never damaged.
    DeliveryState state;
    if (files.Exists(kDeliveryStateFile)) {
      EXPECT_TRUE(ParseDeliveryState(files.Contents(kDeliveryStateFile), &state)) << "a damaged state file";
    }
    if (SettingsNumber(lastError) > 0 && Setting("Levering") != mine_) {
      EXPECT_EQ(ExportFile(), Line("ART3"));
      for (const std::string& line : Lines(ExportFile())) booked_.push_back(line);
      mine_ = Setting("Levering");
    }
    Finish(erased);
    std::vector<std::string> expected = {Lines(Line("ART1", "2"))[0], Lines(Line("ART2"))[0]};
    if (newScan) expected.push_back(Lines(Line("ART3"))[0]);
    EXPECT_EQ(booked_, expected);
    EXPECT_TRUE(driver.records.empty());
  }

  // The calls the run under test makes (files, settings and driver).
  int CallsOfACleanRun(bool newScan) {
    CrashPoint counter(-1);
    RunAndFinish(newScan, [&] {
      files.crash = &counter;
      store.crash = &counter;
      driver.crash = &counter;
    });
    return counter.Calls();
  }

  std::string mine_;
  std::vector<std::string> booked_;
  std::vector<std::string> texts_;
};

// Stopped dead after each call of the run (files, settings and driver
// alike), as a kill would: the importer that carries on books every scan
// once, and the scanner ends empty.
TEST_F(DeliveryLoopTest, StoppedAtEachCallTheImporterCarriesOnWithNothingLostOrDoubled) {
  for (bool newScan : {true, false}) {
    SCOPED_TRACE(newScan ? "acknowledged and delivered" : "acknowledged and erased");
    const int calls = CallsOfACleanRun(newScan);
    ASSERT_GT(calls, 20);
    for (int k = 0; k <= calls; ++k) {
      SCOPED_TRACE("stopped after call " + std::to_string(k));
      CrashPoint crash(k);
      RunAndFinish(newScan, [&] {
        files.crash = &crash;
        store.crash = &crash;
        driver.crash = &crash;
      });
      if (HasFatalFailure()) return;
    }
  }
}

// Each file call failed once, and the disk full from each call on: every
// failure is reported or leaves a result below 1, and the importer that
// carries on books every scan once.
TEST_F(DeliveryLoopTest, EachFileCallFailedOnceAndForGood) {
  for (bool newScan : {true, false}) {
    SCOPED_TRACE(newScan ? "acknowledged and delivered" : "acknowledged and erased");
    Prepare(newScan);
    const int before = files.Calls();
    Run(mine_);
    const int calls = files.Calls() - before;
    for (int k = 1; k <= calls; ++k) {
      for (bool forGood : {false, true}) {
        SCOPED_TRACE("call " + std::to_string(k) + (forGood ? " and every later write" : " only") + " fails");
        RunAndFinish(newScan, [&] {
          if (forGood) {
            files.FailEveryWriteFrom(k, 112);
          } else {
            files.FailCall(k, 5);
          }
        });
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Each step of each settings write refused: LastError above 0 only with
// the run's own Levering, and the importer that carries on books every
// scan once.
TEST_F(DeliveryLoopTest, EachStepOfEachSettingsWriteRefused) {
  for (bool newScan : {true, false}) {
    SCOPED_TRACE(newScan ? "acknowledged and delivered" : "acknowledged and erased");
    for (int k = 1; k <= 24; ++k) {
      SCOPED_TRACE("settings step " + std::to_string(k) + " refused");
      RunAndFinish(newScan, [&] { store.FailStep(k, 5); });
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
