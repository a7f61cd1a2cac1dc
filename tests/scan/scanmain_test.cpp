// Whole program runs of scan with fakes: a sample session of 17 records
// (articles of 13, 20 and 34 characters, quantities, a leading quantity, a
// capped one), the phase machine and its window, the settings and command
// line, the delete run, silent mode, and the runs that stop early.
#include "scanmain.h"

#include <algorithm>

#include "scan_fixture.h"
#include "scansettings.h"

namespace {

using MainTest = ScanTest;

const char* const kFirstIsQuantity = "De eerste barcode is een aantal. Dit aantal wordt genegeerd.";
const std::string kCapMessage =
    "Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 stuks gezet.|Barcode artikel: "
    "EFGHIJKLMNOPQRS aantal: 12345";

// The sample session: 17 records.
void LoadSampleSession(FakeScannerDriver& driver) {
  for (const char* text : {"AA5", "ABCDEFGHIJKLM", "AA0", "AA1", "AA2", "NOPQRSTUVWXYZ", "CDEFGHIJKLMNOPQRSTUV",
                           "DEFGHIJKLMNOP", "AA3", "EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL", "AA1", "AA2", "AA3", "AA4",
                           "AA5", "AA6", "AA7"})
    driver.AddBarcode(text);
}

const std::vector<std::string> kSampleSessionLines = {
    "ABCDEFGHIJKLM" + Spaces(10) + "12",
    "NOPQRSTUVWXYZ",
    "CDEFGHIJKLMNOPQRSTUV; 1",
    "DEFGHIJKLMNOP" + Spaces(11) + "3",
    "EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ;" + Spaces(5) + "99999",
};

std::string SampleSessionFile() {
  std::string bytes;
  for (const std::string& line : kSampleSessionLines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace

TEST_F(MainTest, SampleSessionDownload) {
  LoadSampleSession(driver);
  RunProgram();

  EXPECT_EQ(ExportFile(), SampleSessionFile());
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].text, kFirstIsQuantity);
  EXPECT_EQ(window.messages[1].text, kCapMessage);
  for (const auto& m : window.messages) {
    EXPECT_EQ(m.caption, "1-knop scanner");
    EXPECT_EQ(m.icon, MessageIcon::Warning);
  }
  std::vector<std::string> calls = {"csp2Init(0) = 0", "csp2ReadData() = 17"};
  for (int i = 0; i < 17; ++i) {
    int length = static_cast<int>(driver.records[static_cast<std::size_t>(i)].size());
    calls.push_back("csp2GetPacket(" + std::to_string(i) + ", 63) = " + std::to_string(length));
  }
  calls.push_back("csp2Restore() = 0");
  EXPECT_EQ(driver.calls, calls);
  EXPECT_EQ(Setting("LastError"), "17");
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(window.closed);
}

TEST_F(MainTest, EachPhaseShowsItsPromptAndBarBeforeItsWork) {
  driver.AddBarcode("ABC");
  RunProgram();
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "prompt Bezig met fase 1 van 4", "redraw 1", "csp2Init(0) = 0",
                         "prompt Bezig met fase 2 van 4", "redraw 2", "csp2ReadData() = 1",
                         "prompt Bezig met fase 3 van 4", "redraw 3", "csp2GetPacket(0, 63) = 9",
                         "prompt Bezig met fase 4 van 4", "redraw 4", "csp2Restore() = 0",
                         "prompt Gereed", "redraw 5", "close",
                     }));
  EXPECT_EQ(ExportFile(), "ABC\r\n");
}

// A modal box keeps the timer going; those events must not start a phase.
TEST_F(MainTest, TimerEventsInsideAMessageBoxStartNoPhase) {
  window.ticksInsideMessageBox = 10;
  driver.readResult = 0;  // phase 2 shows "Geen barcodes in de scanner."
  RunProgram();
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "prompt Bezig met fase 1 van 4", "redraw 1", "csp2Init(0) = 0",
                         "prompt Bezig met fase 2 van 4", "redraw 2", "csp2ReadData() = 0",
                         "message Geen barcodes in de scanner.",
                         "prompt Bezig met fase 3 van 4", "redraw 3",
                         "prompt Bezig met fase 4 van 4", "redraw 4", "csp2Restore() = 0",
                         "prompt Gereed", "redraw 5", "close",
                     }));
  EXPECT_GT(window.ticks, 10);
}

TEST_F(MainTest, RunOutcomesByReadResult) {
  struct Case {
    std::int32_t read;
    std::vector<std::string> messages;
    bool reset;
    const char* lastError;
  } cases[] = {
      {12, {}, true, "12"},
      {0, {"Geen barcodes in de scanner."}, true, "0"},
      {-7, {"Command lrc error"}, false, "-7"},
      {-3, {"Scanner kon niet worden uitgelezen. Fout: -3"}, false, "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    driver = FakeScannerDriver();
    driver.journal = &journal;
    for (int i = 0; i < 12; ++i) driver.AddBarcode("ART" + std::to_string(i));
    driver.readResult = c.read;
    window = FakeScanWindow();
    RunProgram();
    EXPECT_EQ(window.MessageTexts(), c.messages);
    EXPECT_EQ(driver.CountCalls("csp2Restore("), c.reset ? 1 : 0);
    EXPECT_EQ(driver.CountCalls("csp2GetPacket("), c.read > 0 ? c.read : 0);
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(Lines(ExportFile()).size(), static_cast<std::size_t>(c.read > 0 ? c.read : 0));
    EXPECT_TRUE(files.Exists("DOWNLOAD.TXT"));
    EXPECT_TRUE(window.closed);
  }
}

// A download whose link does not open ends with -102, never 0 ("no
// barcodes"): the scanner may hold scans. The emptied export stays empty.
TEST_F(MainTest, NoScannerOnAnyPortEndsAfterTheInitMessage) {
  driver.port = 0;
  files.SetFile("DOWNLOAD.TXT", "old content");
  RunProgram();
  EXPECT_EQ(driver.calls.size(), 17u);
  EXPECT_EQ(driver.CountCalls("csp2Init("), 17);
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{
                "Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com1)?"});
  EXPECT_EQ(window.prompts.back(), "Gereed");
  EXPECT_EQ(Setting("LastError"), "-102");
  EXPECT_EQ(Setting("Port"), "<absent>");
  EXPECT_TRUE(files.Exists("DOWNLOAD.TXT"));
  EXPECT_EQ(ExportFile(), "");

  // A model code that is none of the known ones opens no link either.
  ResetFakes();
  SetSetting("Device", "CS1234");
  driver.AddBarcode("ART1");
  RunProgram();
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Er is geen juiste scannercode ingegeven. Bel Dresmo Software!"});
  EXPECT_EQ(Setting("LastError"), "-102");
}

TEST_F(MainTest, ProbedPortIsUsedFirstByTheNextRun) {
  driver.port = 3;
  RunProgram();
  EXPECT_EQ(Setting("Port"), "3");
  driver.calls.clear();
  RunProgram();
  EXPECT_EQ(driver.calls.front(), "csp2Init(2) = 0");
}

TEST_F(MainTest, SettingsChooseModelPortAndWindow) {
  struct Case {
    const char* key;
    const char* value;
    const char* firstCall;  // nullptr: no driver call at all
    bool visible;
  } cases[] = {
      {"Device", "cs2000", "cspInit(0) = -1", false},
      {"Device", "CS15047", "csp2Init(0) = 0", false},
      {"Device", "", nullptr, false},
      {"Port", "", "csp2Init(-1) = -1", false},
      {"Window", "1", "csp2Init(0) = 0", true},
      {"Window", "-1", "csp2Init(0) = 0", true},
      {"Window", "256", "csp2Init(0) = 0", false},
      {"Window", "0", "csp2Init(0) = 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << "=" << c.value);
    store = MemoryProfileStore();
    store.MakeFile(kIni);
    SetSetting(c.key, c.value);
    driver = FakeScannerDriver();
    window = FakeScanWindow();
    RunProgram();
    if (c.firstCall) {
      ASSERT_FALSE(driver.calls.empty());
      EXPECT_EQ(driver.calls.front(), c.firstCall);
    } else {
      EXPECT_TRUE(driver.calls.empty());
      EXPECT_EQ(window.MessageTexts(),
                std::vector<std::string>{"Er is geen juiste scannercode ingegeven. Bel Dresmo Software!"});
    }
    EXPECT_EQ(window.visible, c.visible);
  }
}

TEST_F(MainTest, WindowAndSilentKeepTheLowest8Bits) {
  struct Case {
    const char* value;
    std::uint8_t kept;
  } cases[] = {{"1", 1}, {"-1", 255}, {"0", 0}, {"256", 0}, {"257", 1}, {"", 0}, {"-256", 0}};
  for (const Case& c : cases) EXPECT_EQ(SettingFlag(c.value), c.kept) << "value [" << c.value << "]";
}

TEST_F(MainTest, ExportFileComesFromParameter1) {
  struct Case {
    const char* parameters;
    const char* file;
  } cases[] = {
      {"", "DOWNLOAD.TXT"},
      {"OUT.TXT", "OUT.TXT"},
      {"\"my folder\\out file.txt\"", "my folder\\out file.txt"},
      {"OUT.TXT,SECOND", "OUT.TXT"},
      {"/x OUT.TXT", "/x"},
      {"\"\"", "DOWNLOAD.TXT"},
      {"\"\" SECOND", "DOWNLOAD.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    driver = FakeScannerDriver();
    driver.AddBarcode("ART1");
    RunProgram(c.parameters);
    EXPECT_EQ(files.Contents(c.file), "ART1\r\n");
  }
}

TEST_F(MainTest, DeleteRunErasesTheScannerAndTouchesNoExportFile) {
  for (const char* parameters : {"/DELETE", "/delete", "/DELETEALL", "OUT.TXT /DELETE"}) {
    SCOPED_TRACE(parameters);
    store = MemoryProfileStore();
    store.MakeFile(kIni);
    driver = FakeScannerDriver();
    driver.AddBarcode("ART1");
    window = FakeScanWindow();
    RunProgram(parameters);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"csp2Init(0) = 0", "csp2ClearData() = 0", "csp2Restore() = 0"}));
    EXPECT_FALSE(window.ran);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(files.Exists("DOWNLOAD.TXT"));
    EXPECT_FALSE(files.Exists("OUT.TXT"));
    // Marked unfinished first, then the result, written twice.
    EXPECT_EQ(store.puts, (std::vector<std::string>{"Scanner/LastError=-100", "Scanner/LastError=0",
                                                    "Scanner/LastError=0", "__Dont_Touch_Me__/Sectors=0"}));
    EXPECT_TRUE(driver.erased);
  }
}

// LastError 0 after a delete run tells the consuming application that the
// scanner is empty. Only an erase that worked may say so: a delete run that
// did not erase ends negative (the driver's code, or -100 for a code that
// is not negative), reported like every other failure.
TEST_F(MainTest, DeleteRunSaysErasedOnlyWhenTheScannerWasErased) {
  struct Case {
    const char* name;
    void (*setup)(FakeScannerDriver&);
    std::vector<std::string> messages;
    const char* lastError;
    int clearCalls;
  } cases[] = {
      {"reset fails after the erase", [](FakeScannerDriver& d) { d.restoreResult = 3; },
       {"Seriele poort kon niet worden gereset."}, "0", 1},
      {"clear fails", [](FakeScannerDriver& d) { d.clearResult = -1; },
       {"Scanner kon niet worden gewist. Fout: -1"}, "-1", 1},
      {"clear fails with a positive code", [](FakeScannerDriver& d) { d.clearResult = 7; },
       {"Scanner kon niet worden gewist. Fout: 7"}, "-100", 1},
      {"no scanner on any port", [](FakeScannerDriver& d) { d.port = 0; },
       {"Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com1)?"}, "-1", 0},
      {"no scanner, init code 5", [](FakeScannerDriver& d) { d.port = 0; d.initFailure = 5; },
       {"Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com1)?"}, "-100", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("LastError", "22");
    driver = FakeScannerDriver();
    c.setup(driver);
    window = FakeScanWindow();
    RunProgram("/DELETE");
    EXPECT_EQ(window.MessageTexts(), c.messages);
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(driver.CountCalls("csp2ClearData("), c.clearCalls);
    EXPECT_EQ(driver.erased, std::string(c.lastError) == "0");
  }
}

TEST_F(MainTest, SilentModeWritesEveryMessageToTheErrorFile) {
  SetSetting("Silent", "1");
  LoadSampleSession(driver);
  files.SetFile("Scan_error.txt", "an older run's report\r\n");
  RunProgram();

  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{kFirstIsQuantity, kCapMessage}));
  EXPECT_EQ(ExportFile(), SampleSessionFile());
  EXPECT_EQ(files.OpenHandles(), 0);

  // A run without reports leaves the file as it is; the next that reports starts it afresh.
  driver = FakeScannerDriver();
  driver.AddBarcode("ART1");
  RunProgram();
  EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{kFirstIsQuantity, kCapMessage}));
  driver.readResult = -7;
  RunProgram();
  EXPECT_EQ(ErrorFileLines(), std::vector<std::string>{"Command lrc error"});
}

// A report the error file does not take is shown in the box after all,
// and the next report tries the file again.
TEST_F(MainTest, SilentReportTheErrorFileRefusesIsShownInTheBox) {
  const std::string reset = "Seriele poort kon niet worden gereset.";
  struct Case {
    const char* name;
    void (*fault)(FakeOsFile&);
    std::vector<std::string> errorFile;
  } cases[] = {
      {"open fails", [](FakeOsFile& f) { f.FailOpen(5); }, {reset}},
      {"write-out fails", [](FakeOsFile& f) { f.FailWrite(1, 112); }, {reset}},
      // The flush cannot tell whether the line is on disk: shown all the same.
      {"flush fails", [](FakeOsFile& f) { f.FailFlush(112); }, {"Geen barcodes in de scanner.", reset}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("Silent", "1");
    driver = FakeScannerDriver();
    driver.readResult = 0;     // report 1: "Geen barcodes in de scanner."
    driver.restoreResult = 3;  // report 2: the reset failure
    window = FakeScanWindow();
    files = FakeOsFile();
    c.fault(files);
    RunProgram();
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Geen barcodes in de scanner."});
    EXPECT_EQ(ErrorFileLines(), c.errorFile);
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

// A full disk: the export file and the error file both refuse every write.
// LastError must not say that the barcodes were read and saved, and every
// report reaches the box.
TEST_F(MainTest, FullDiskGivesTheIncompleteExportCodeAndShowsTheReports) {
  for (const char* silent : {"0", "1"}) {
    SCOPED_TRACE(silent);
    SetSetting("Silent", silent);
    driver = FakeScannerDriver();
    for (const char* text : {"ART1", "AA2", "ART2", "ART3", "AA4", "ART4"}) driver.AddBarcode(text);
    window = FakeScanWindow();
    files = FakeOsFile();
    files.FailEveryWrite(112);
    RunProgram();
    EXPECT_EQ(ExportFile(), "");
    EXPECT_EQ(ErrorFileLines(), std::vector<std::string>{});
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Export bestand kon niet worden opgeslagen. Fout: 112"});
    EXPECT_EQ(Setting("LastError"), "-100");
  }
}

TEST_F(MainTest, LastErrorIsTheReadCountOnlyForACompleteExport) {
  struct Case {
    const char* name;
    void (*fault)(FakeOsFile&);
    const char* lastError;
  } cases[] = {
      {"all well", [](FakeOsFile&) {}, "3"},
      {"open fails", [](FakeOsFile& f) { f.FailOpen(32); }, "-100"},
      {"final write-out fails", [](FakeOsFile& f) { f.FailWrite(1, 112); }, "-100"},
      {"final write-out is short", [](FakeOsFile& f) { f.ShortWrite(1, 4); f.FailWrite(2, 112); }, "-100"},
      {"flush fails", [](FakeOsFile& f) { f.FailFlush(112); }, "-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeScannerDriver();
    for (const char* text : {"ART1", "ART2", "ART3"}) driver.AddBarcode(text);
    window = FakeScanWindow();
    files = FakeOsFile();
    files.SetFile("DOWNLOAD.TXT", "");
    c.fault(files);
    RunProgram();
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(window.messages.empty(), std::string(c.lastError) == "3");
  }
}

TEST_F(MainTest, SilentReportIsCutAt255CharactersAndKeepsItsBars) {
  ErrorReporter& report = Reporter(true);
  const std::string longReport = "first|second " + std::string(300, 'x');
  report.ReportError(longReport);
  EXPECT_EQ(files.OpenHandles(), 0) << "each report closes the error file";
  report.ReportError("next");
  EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{longReport.substr(0, 255), "next"}));
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(MainTest, MissingSettingsFileShowsOneBoxAndLeavesOnlyTheBookkeeping) {
  store = MemoryProfileStore();
  RunProgram();
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "Instellingen bestand (scan.ini) bestaat niet!");
  EXPECT_EQ(window.messages[0].caption, "1-knop scanner");
  EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_FALSE(window.ran);
  EXPECT_FALSE(files.Exists("DOWNLOAD.TXT"));
  EXPECT_EQ(store.puts, std::vector<std::string>{"__Dont_Touch_Me__/Sectors=0"});
}

// An export file that cannot be made ends the run with -101, never 0 ("no
// barcodes"), without window or scanner contact: a folder that is not
// there, a full path of 260 characters or more (a working folder of 247
// with the default name), a parameter 1 too long to be a name (refused
// whole, never cut to a shorter name that would then be written).
TEST_F(MainTest, ExportFileNotMadeEndsWithItsOwnCodeWithoutWindowOrScanner) {
  const std::string folder246 = "C:\\" + std::string(243, 'k');
  const std::string folder247 = folder246 + "k";
  struct Case {
    const char* name;
    std::string folder;
    std::string parameters;
    bool createFails;
    const char* code;
  } cases[] = {
      {"a missing folder", "C:\\Kassa", "missing\\OUT.TXT", true, "3"},
      {"a folder of 247 characters", folder247, "", false, "45"},
      {"a parameter that does not fit", "C:\\Kassa", "\"OUT.TXT" + Spaces(260) + "X\"", false, "45"},
      {"a name of 260 characters", "C:\\Kassa", std::string(260, 'N'), false, "45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakes();
    SetSetting("LastError", "22");
    files.SetCurrentFolder(c.folder + "\\");
    driver.AddBarcode("ART1");
    if (c.createFails) files.FailCreate(3);
    RunProgram(c.parameters);
    EXPECT_EQ(window.MessageTexts(),
              std::vector<std::string>{std::string("Export bestand kon niet worden aangemaakt. Fout: ") + c.code});
    EXPECT_FALSE(window.ran);
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(Setting("LastError"), "-101");
    EXPECT_FALSE(files.Exists(c.folder + "\\OUT.TXT")) << "written under another name";
  }
  // A working folder of 246 characters still takes DOWNLOAD.TXT.
  ResetFakes();
  files.SetCurrentFolder(folder246 + "\\");
  driver.AddBarcode("ART1");
  RunProgram();
  EXPECT_EQ(files.Contents(folder246 + "\\DOWNLOAD.TXT"), "ART1\r\n");
  EXPECT_EQ(Setting("LastError"), "1");
}

// A corrupt bookkeeping count neither hangs nor crashes the run, and the
// section is left as it was.
TEST_F(MainTest, CorruptBookkeepingCountRunsNormallyAndIsLeftAlone) {
  store.Set(kIni, "__Dont_Touch_Me__", "Sectors", "2000000000");
  LoadSampleSession(driver);
  RunProgram();
  EXPECT_EQ(ExportFile(), SampleSessionFile());
  EXPECT_EQ(Setting("LastError"), "17");
  EXPECT_EQ(store.Value(kIni, "__Dont_Touch_Me__", "Sectors"), "2000000000");
  for (const std::string& put : store.puts) EXPECT_EQ(put.rfind("__Dont_Touch_Me__", 0), std::string::npos) << put;
}

TEST_F(MainTest, TwoWholeRunsInOneProcessGiveTheSameResult) {
  LoadSampleSession(driver);
  RunProgram();
  RunProgram();
  EXPECT_EQ(ExportFile(), SampleSessionFile());
  EXPECT_EQ(window.messages.size(), 4u);
  EXPECT_EQ(window.messages[3].text, kCapMessage);
  EXPECT_EQ(Setting("LastError"), "17");
  EXPECT_EQ(driver.CountCalls("csp2Init("), 2);
}

// The run marks itself unfinished (-100) before it empties the export file
// or calls the driver, and writes its result only at its end.
TEST_F(MainTest, RunMarksItselfUnfinishedBeforeItTouchesAnything) {
  SetSetting("LastError", "22");
  LoadSampleSession(driver);
  files.SetFile("DOWNLOAD.TXT", "an earlier download\r\n");
  driver.calls.clear();
  window.ticksInsideMessageBox = 0;
  // The export file and the driver each see the mark already in place.
  std::string atCreate, atFirstDriverCall;
  files.onCall = [&] {
    if (atCreate.empty()) atCreate = Setting("LastError");
  };
  driver.onCall = [&] {
    if (atFirstDriverCall.empty()) atFirstDriverCall = Setting("LastError");
  };
  RunProgram();
  EXPECT_EQ(atCreate, "-100");
  EXPECT_EQ(atFirstDriverCall, "-100");
  EXPECT_EQ(store.puts, (std::vector<std::string>{"Scanner/LastError=-100", "Scanner/LastError=17",
                                                  "__Dont_Touch_Me__/Sectors=0"}));
  EXPECT_EQ(ExportFile(), SampleSessionFile());
}

// A LastError write the settings file refuses leaves a value there that is
// not this run's: a box says so in every mode, silent included, with the
// file, the code and its text, what the run did, and not to erase the
// scanner. A refused mark at the start ends the run there: no export file is
// made beside the earlier value and the scanner is neither read nor erased.
TEST_F(MainTest, RefusedLastErrorWriteIsShownInABoxInEveryMode) {
  const std::string head =
      "LastError kon niet in het instellingen bestand worden gezet. Fout: 32 (Sharing Violation)|Bestand: "
      "C:\\Kassa\\scan.INI";
  const std::string doNotErase = "|Wis de scanner niet voordat het export bestand is gecontroleerd.";
  const std::string nothingDone = head + "|Deze start doet niets: de scanner is niet uitgelezen en niet gewist." +
                                  doNotErase;
  struct Case {
    const char* name;
    void (*refuse)(MemoryProfileStore&);
    const char* parameters;
    std::vector<std::string> boxes;
    const char* lastError;  // what scan.ini holds afterwards
    bool downloaded;        // the export file holds this run's download (else the earlier one)
  } cases[] = {
      {"the mark at the start", [](MemoryProfileStore& s) { s.FailPut(1, 32); }, "", {nothingDone}, "22", false},
      {"the result at the end", [](MemoryProfileStore& s) { s.FailPut(2, 32); }, "",
       {head + "|Gelezen barcodes: 3. Het export bestand is compleet." + doNotErase}, "-100", true},
      {"both", [](MemoryProfileStore& s) { s.FailEveryPutFrom(1, 32); }, "", {nothingDone}, "22", false},
      {"a delete run", [](MemoryProfileStore& s) { s.FailEveryPutFrom(1, 32); }, "/DELETE", {nothingDone}, "22",
       false},
      // A folder named like the side file every write goes through refuses
      // every write until it is removed: the box names it.
      {"a folder scan.IN~ in the way", [](MemoryProfileStore& s) { s.MakeFolder(".\\scan.IN~"); }, "",
       {"LastError kon niet in het instellingen bestand worden gezet. Fout: 5 (Access Denied)|Bestand: "
        "C:\\Kassa\\scan.INI|Dit staat in de weg (verwijder het): C:\\Kassa\\scan.IN~|Deze start doet niets: de "
        "scanner is niet uitgelezen en niet gewist." + doNotErase},
       "22", false},
  };
  for (const char* silent : {"0", "1"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", Silent=" + silent);
      store = MemoryProfileStore();
      store.MakeFile(kIni);
      SetSetting("Silent", silent);
      SetSetting("LastError", "22");
      c.refuse(store);
      driver = FakeScannerDriver();
      for (const char* text : {"ART1", "ART2", "ART3"}) driver.AddBarcode(text);
      window = FakeScanWindow();
      files = FakeOsFile();
      files.SetCurrentFolder("C:\\Kassa\\");
      const std::string exportPath = "C:\\Kassa\\DOWNLOAD.TXT";  // the name the export is made under
      files.SetFile(exportPath, EarlierExport());
      RunProgram(c.parameters);
      EXPECT_EQ(window.MessageTexts(), c.boxes);
      for (const auto& m : window.messages) EXPECT_EQ(m.caption, "1-knop scanner");
      if (c.downloaded) {
        EXPECT_EQ(ExportFile(exportPath), "ART1\r\nART2\r\nART3\r\n");
      } else {
        EXPECT_EQ(ExportFile(exportPath), EarlierExport());
        EXPECT_TRUE(driver.calls.empty()) << "the scanner was contacted";
      }
      EXPECT_EQ(Setting("LastError"), c.lastError);
    }
  }
}

// A second scan in a folder where one runs changes no file at all (not the
// export, not the error file, not scan.ini, not even its bookkeeping) and
// calls no driver function; it says why in a box and ends. The lock is the
// folder's, whatever the letter case of its name.
TEST_F(MainTest, SecondRunInTheSameFolderChangesNothing) {
  for (const char* parameters : {"", "/DELETE", "OUT.TXT"}) {
    SCOPED_TRACE(parameters);
    store = MemoryProfileStore();
    store.MakeFile(kIni);
    SetSetting("Silent", "1");
    SetSetting("LastError", "22");
    driver = FakeScannerDriver();
    driver.AddBarcode("ART1");
    window = FakeScanWindow();
    files = FakeOsFile();
    files.SetCurrentFolder("C:\\Kassa\\");
    files.SetFile("C:\\Kassa\\DOWNLOAD.TXT", "the first run's lines\r\n");
    runLock = FakeRunLock();
    runLock.HoldElsewhere(FolderLockName("scan", "c:\\kassa", files));  // letter case does not count
    RunProgram(parameters);
    EXPECT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.MessageTexts(),
              std::vector<std::string>{"Scan is al bezig in deze map: C:\\Kassa|Deze start doet niets. Wacht tot de "
                                       "lopende scan klaar is."});
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(store.puts.empty());
    EXPECT_EQ(files.Calls(), 0);
    EXPECT_EQ(files.Contents("C:\\Kassa\\DOWNLOAD.TXT"), "the first run's lines\r\n");
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_FALSE(window.ran);
  }
}

// A run holds its folder's lock from before the settings are opened until
// after they are closed, and a download the lock of its export file too; a
// lock the OS cannot make does not stop it.
TEST_F(MainTest, RunHoldsItsLocksForItsWholeLength) {
  files.SetCurrentFolder("C:\\Kassa\\");
  const std::string folderLock = FolderLockName("scan", "C:\\Kassa", files);
  const std::string exportLock = FileLockName("scan export", "C:\\Kassa\\DOWNLOAD.TXT", files);
  EXPECT_EQ(folderLock.rfind("scan <", 0), 0u) << folderLock;
  EXPECT_EQ(exportLock.rfind("scan export <", 0), 0u) << exportLock;
  EXPECT_EQ(exportLock.substr(exportLock.size() - 14), ">\\DOWNLOAD.TXT") << exportLock;
  driver.AddBarcode("ART1");
  RunProgram();
  EXPECT_EQ(runLock.calls, (std::vector<std::string>{"take " + folderLock + " = 0", "take " + exportLock + " = 0",
                                                     "release " + exportLock, "release " + folderLock}));
  EXPECT_EQ(Setting("LastError"), "1");

  // A delete run writes no export file: it takes only the folder's lock.
  runLock = FakeRunLock();
  RunProgram("OUT.TXT /DELETE");
  EXPECT_EQ(runLock.calls, (std::vector<std::string>{"take " + folderLock + " = 0", "release " + folderLock}));

  runLock = FakeRunLock();
  runLock.failure = 1450;
  driver = FakeScannerDriver();
  driver.AddBarcode("ART1");
  RunProgram();
  EXPECT_EQ(runLock.calls, (std::vector<std::string>{"take " + folderLock + " = 1450", "take " + exportLock + " = 1450"}));
  EXPECT_EQ(files.Contents("C:\\Kassa\\DOWNLOAD.TXT"), "ART1\r\n");
  EXPECT_EQ(Setting("LastError"), "1");
}

namespace {

// What a second scan, started while a first one calls its driver for the
// first time, did: its own window and driver; the files, scan.ini and the
// locks are the first's. It runs in `folder` (a name of the first's folder,
// or another folder) with `parameters`.
struct SecondRun {
  FakeScanWindow window;
  FakeScannerDriver driver;
  std::size_t puts = 0;   // settings writes during the second run
  int fileCalls = 0;      // OS file calls during the second run
  bool ran = false;
};

class TwoRunsTest : public ScanTest {
 protected:
  // Arms the first run's driver: at its first call the second run starts.
  void SecondRunDuringTheFirst(const std::string& firstFolder, const std::string& folder,
                               const std::string& parameters) {
    driver.onCall = [this, firstFolder, folder, parameters] {
      if (second.ran) return;
      second.ran = true;
      files.SetCurrentFolder(folder);
      SettingsFile secondSettings(store);
      const ScanServices services =
          ScanParts{&secondSettings, &second.driver, &second.window, &files, &runLock}.Services(parameters);
      const std::size_t puts = store.puts.size();
      const int calls = files.Calls();
      RunScanProgram(services);
      second.puts = store.puts.size() - puts;
      second.fileCalls = files.Calls() - calls;
      files.SetCurrentFolder(firstFolder);
    };
  }

  void ExpectSecondRunChangedNothing(const std::string& box) {
    ASSERT_TRUE(second.ran);
    EXPECT_EQ(second.window.MessageTexts(), std::vector<std::string>{box});
    ASSERT_EQ(second.window.messages.size(), 1u);
    EXPECT_EQ(second.window.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(second.puts, 0u);
    EXPECT_EQ(second.fileCalls, 0);
    EXPECT_TRUE(second.driver.calls.empty());
    EXPECT_FALSE(second.window.ran);
  }

  SecondRun second;
};

const char* const kWaitForTheRunningScan = "|Deze start doet niets. Wacht tot de lopende scan klaar is.";

}  // namespace

// One working folder under two names (a drive letter mapped onto it as
// subst does, its 8.3 short name): the lock is the folder's identity, so a
// download or a delete run started through the other name while a
// download runs changes nothing and says so; the first run's download is
// whole.
TEST_F(TwoRunsTest, OneFolderUnderTwoNamesTakesOneLock) {
  struct Case {
    const char* otherName;
    const char* parameters;
    const char* shownFolder;  // the folder as the second run names it
  };
  for (const Case& c : {Case{"Q:\\", "", "Q:"}, Case{"Q:\\", "/DELETE", "Q:"},
                        Case{"C:\\KASSA~1\\", "", "C:\\KASSA~1"}}) {
    SCOPED_TRACE(std::string(c.otherName) + " " + c.parameters);
    ResetFakes();
    second = SecondRun();
    files.SetCurrentFolder("C:\\Kassa 1\\");
    files.AddFolderName(c.otherName, "C:\\Kassa 1\\");
    SetSetting("LastError", "22");
    for (const char* text : {"ART1", "ART2"}) driver.AddBarcode(text);
    SecondRunDuringTheFirst("C:\\Kassa 1\\", c.otherName, c.parameters);
    RunProgram();
    ExpectSecondRunChangedNothing(std::string("Scan is al bezig in deze map: ") + c.shownFolder +
                                  kWaitForTheRunningScan);
    EXPECT_EQ(files.Contents("C:\\Kassa 1\\DOWNLOAD.TXT"), "ART1\r\nART2\r\n");
    EXPECT_EQ(Setting("LastError"), "2");
    EXPECT_FALSE(driver.erased);
  }
}

// Two working folders that write one export file (named alike, in other
// letter case, or through another name of its folder): the second scan
// changes nothing and says so; the first's export is whole.
TEST_F(TwoRunsTest, TwoFoldersWritingOneExportFileTakeOneLock) {
  struct Case {
    const char* secondExport;
  };
  for (const Case& c : {Case{"D:\\Export\\DOWNLOAD.TXT"}, Case{"d:\\EXPORT\\download.txt"},
                        Case{"E:\\DOWNLOAD.TXT"}}) {
    SCOPED_TRACE(c.secondExport);
    ResetFakes();
    second = SecondRun();
    files.SetCurrentFolder("C:\\Kassa\\");
    files.AddFolderName("E:\\", "D:\\Export\\");
    SetSetting("LastError", "22");
    for (const char* text : {"ART1", "ART2"}) driver.AddBarcode(text);
    SecondRunDuringTheFirst("C:\\Kassa\\", "C:\\Andere kassa\\", std::string("\"") + c.secondExport + "\"");
    RunProgram("D:\\Export\\DOWNLOAD.TXT");
    ExpectSecondRunChangedNothing(std::string("Export bestand wordt al door een andere scan gebruikt: ") +
                                  c.secondExport + kWaitForTheRunningScan);
    EXPECT_EQ(files.Contents("D:\\Export\\DOWNLOAD.TXT"), "ART1\r\nART2\r\n");
    EXPECT_EQ(Setting("LastError"), "2");
  }
}

// Other folders and other export files are other locks.
TEST_F(MainTest, OtherFoldersAndExportFilesAreOtherLocks) {
  files.AddFolderName("Q:\\", "C:\\Kassa\\");
  EXPECT_EQ(FolderLockName("scan", "Q:\\", files), FolderLockName("scan", "c:\\KASSA", files));
  EXPECT_NE(FolderLockName("scan", "C:\\Kassa", files), FolderLockName("scan", "C:\\Kassa 2", files));
  EXPECT_NE(FolderLockName("scan", "C:\\Kassa", files), FolderLockName("scan", "D:\\Kassa", files));
  EXPECT_EQ(RunLockKey(FileLockName("scan export", "Q:\\download.txt", files)),
            RunLockKey(FileLockName("scan export", "C:\\Kassa\\DOWNLOAD.TXT", files)));
  EXPECT_NE(FileLockName("scan export", "C:\\Kassa\\DOWNLOAD.TXT", files),
            FileLockName("scan export", "C:\\Kassa\\OUT.TXT", files));
  EXPECT_NE(FileLockName("scan export", "C:\\Kassa\\DOWNLOAD.TXT", files),
            FileLockName("scan export", "C:\\Kassa 2\\DOWNLOAD.TXT", files));
  EXPECT_NE(FileLockName("scan export", "C:\\Kassa\\DOWNLOAD.TXT", files), FolderLockName("scan", "C:\\Kassa", files));
  // A folder the OS gives no identity (it does not exist) is locked by its
  // path's text.
  files.identityFailure = 3;
  EXPECT_EQ(FileLockName("scan export", "C:\\Nergens\\DOWNLOAD.TXT", files), "scan export C:\\Nergens\\DOWNLOAD.TXT");
  EXPECT_EQ(FolderLockName("scan", "C:\\Nergens", files), "scan C:\\Nergens");
}

// A working folder of 251 characters or more: the settings file's full path
// (".\scan.INI" in it) reaches 260 characters, which the file calls do not
// take. The run is one that scan.ini refuses every write: a box in every
// mode, silent too, that says LastError could not be written; no file is
// changed, no driver function called. A folder of 250 characters still runs.
TEST_F(MainTest, SettingsFilePathTooLongChangesNothingAndSaysSo) {
  const std::string doNotErase = "|Wis de scanner niet voordat het export bestand is gecontroleerd.";
  for (std::size_t length = 250; length <= 258; ++length) {
    for (const char* silent : {"0", "1"}) {
      for (const char* parameters : {"", "/DELETE"}) {
        const std::string folder = "C:\\" + std::string(length - 3, 'k');
        ASSERT_EQ(folder.size(), length);
        SCOPED_TRACE("a folder of " + std::to_string(length) + " characters, Silent=" + silent + " " + parameters);
        ResetFakes();
        files.SetCurrentFolder(folder + "\\");
        SetSetting("Silent", silent);
        SetSetting("LastError", "22");
        files.SetFile(folder + "\\DOWNLOAD.TXT", "the earlier download\r\n");
        driver.AddBarcode("ART1");
        RunProgram(parameters);
        if (length == 250) {  // the run goes on (its export file's path is too long, but not scan.ini's)
          EXPECT_EQ(Setting("LastError"), parameters[0] ? "0" : "-101");
          continue;
        }
        EXPECT_EQ(window.MessageTexts(),
                  std::vector<std::string>{
                      "LastError kon niet in het instellingen bestand worden gezet. Fout: 45 (Invalid Filename)|"
                      "Bestand: " + folder + "\\scan.INI|Deze start doet niets: de scanner is niet uitgelezen en niet "
                      "gewist." + doNotErase});
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(window.messages[0].caption, "1-knop scanner");
        EXPECT_TRUE(store.puts.empty());
        EXPECT_TRUE(store.steps.empty());
        EXPECT_EQ(Setting("LastError"), "22");
        EXPECT_EQ(files.Calls(), 0);
        EXPECT_EQ(files.Contents(folder + "\\DOWNLOAD.TXT"), "the earlier download\r\n");
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_FALSE(window.ran);
        // The folder's lock is let go.
        EXPECT_EQ(runLock.calls.back().rfind("release scan <", 0), 0u) << runLock.calls.back();
      }
    }
  }
}
