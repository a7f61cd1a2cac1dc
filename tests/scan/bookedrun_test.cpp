// The runs behind the booked scans, as whole program runs with fakes:
// /NAGEBOEKT (the scans behind the booked ones, converted as a range of
// their own), /WISGEBOEKT (erased only when the scanner holds exactly the
// booked scans), the refusals before anything is done, the booked file's
// format, and Kenmerk and Records beside LastError.
#include <string>
#include <vector>

#include "bookedfile.h"
#include "scanoptions.h"
#include "bookedscans.h"
#include "scan_fixture.h"
#include "scansettings.h"
#include "tempfolder.h"
#include "textfile.h"

namespace {

const char* const kToken = "R20261213a";
const char* const kBookedName = "GEBOEKT.TXT";
const std::string kNothingDone = "|Deze start doet niets: de scanner is niet uitgelezen en niet gewist.";

// A booked block: "#GEBOEKT <count> <bytes>" CR LF and the bytes.
std::string Block(const std::string& count, const std::string& bytes) {
  return "#GEBOEKT " + count + " " + std::to_string(bytes.size()) + "\r\n" + bytes;
}

class BookedRunTest : public ScanTest {
 protected:
  // A fresh run's world: LastError 22 and an earlier export left behind,
  // the scanner holding `scans`, the booked file holding `booked`.
  void Prepare(const std::vector<std::string>& scans, const std::string& booked) {
    ResetFakes();
    SetSetting("LastError", "22");
    files.SetFile("DOWNLOAD.TXT", EarlierExport());
    files.SetFile(kBookedName, booked);
    for (const std::string& scan : scans) driver.AddBarcode(scan);
  }
  void Download(const std::string& extra = "") {
    RunProgram(std::string("/NAGEBOEKT:") + kBookedName + " /KENMERK:" + kToken + extra);
  }
  void Erase() { RunProgram(std::string("/WISGEBOEKT:") + kBookedName + " /KENMERK:" + kToken); }
};

// The download behind the booked scans: which records are new, how they
// are converted, and what LastError and Records say.
TEST_F(BookedRunTest, DownloadBehindTheBookedScans) {
  const std::string a1q2 = Line("ART1", "2");
  struct Case {
    const char* name;
    std::vector<std::string> scans;
    std::string booked;
    std::string exportBytes;
    std::string lastError;
    std::vector<std::string> messages;
  } cases[] = {
      {"nothing booked: as a plain download", {"AA5", "ART1", "AA2", "LONG-SHELF-CODE-0001"}, "",
       a1q2 + Line("LONG-SHELF-CODE-0001"), "2", {"De eerste barcode is een aantal. Dit aantal wordt genegeerd."}},
      {"one booking, new scans behind it", {"ART1", "AA2", "ART2", "AA3"}, Block("2", a1q2), Line("ART2", "3"), "1",
       {}},
      {"two bookings", {"ART1", "AA2", "ART2", "ART3", "AA0", "AA9"}, Block("2", a1q2) + Block("1", Line("ART2")),
       Line("ART3", "9"), "1", {}},
      {"everything booked: no new scans", {"ART1", "AA2"}, Block("2", a1q2), "", "0", {}},
      {"scanner empty, nothing booked", {}, "", "", "0", {"Geen barcodes in de scanner."}},
      {"a quantity behind an article booked without one", {"ART1", "AA7", "ART2"}, Block("1", Line("ART1")),
       Line("ART2"), "1",
       {"De eerste nieuwe barcode is een aantal bij het al geboekte artikel ART1 (geboekt aantal: geen). Met de "
        "nieuwe cijfers zou het aantal 7 zijn.|Dit aantal wordt niet geboekt: pas de boeking zo nodig met de hand "
        "aan."}},
      {"a sixth digit behind five booked ones",
       {"ART1", "AA1", "AA2", "AA3", "AA4", "AA5", "AA6", "AA7", "ART2"}, Block("6", Line("ART1", "12345")),
       Line("ART2"), "1",
       {"De eerste nieuwe barcode is een aantal bij het al geboekte artikel ART1 (geboekt aantal: 12345). Met de "
        "nieuwe cijfers zou het aantal 99999 zijn.|Dit aantal wordt niet geboekt: pas de boeking zo nodig met de "
        "hand aan."}},
      {"AA0 behind a booked quantity: the only new scan", {"ART1", "AA2", "AA0"}, Block("2", a1q2), "", "0",
       {"De eerste nieuwe barcode is een aantal bij het al geboekte artikel ART1 (geboekt aantal: 2). Met de "
        "nieuwe cijfers zou het aantal 20 zijn.|Dit aantal wordt niet geboekt: pas de boeking zo nodig met de hand "
        "aan."}},
      {"AA0 behind an article booked without a quantity", {"LONG-SHELF-CODE-0001", "AA0", "ART2"},
       Block("1", Line("LONG-SHELF-CODE-0001")), Line("ART2"), "1",
       {"De eerste nieuwe barcode is een aantal bij het al geboekte artikel LONG-SHELF-CODE-0001 (geboekt aantal: "
        "geen). Met de nieuwe cijfers zou het aantal geen zijn.|Dit aantal wordt niet geboekt: pas de boeking zo "
        "nodig met de hand aan."}},
      {"a booking of quantities only keeps the article before it", {"ART1", "AA2", "AA3", "AA4"},
       Block("2", a1q2) + Block("1", ""), "", "0",
       {"De eerste nieuwe barcode is een aantal bij het al geboekte artikel ART1 (geboekt aantal: 2). Met de "
        "nieuwe cijfers zou het aantal 24 zijn.|Dit aantal wordt niet geboekt: pas de boeking zo nodig met de hand "
        "aan."}},
      {"a quantity first with nothing booked", {"AA3", "ART2"}, Block("0", ""), Line("ART2"), "1",
       {"De eerste barcode is een aantal. Dit aantal wordt genegeerd."}},
      {"an adopted booking (*)", {"ART1", "AA2", "ART2"}, Block("*", a1q2), Line("ART2"), "1", {}},
      {"an adopted booking takes a trailing AA0 with it", {"ART1", "AA0", "ART2"}, Block("*", Line("ART1")),
       Line("ART2"), "1", {}},
      {"an adopted booking of nothing", {"AA4", "ART2"}, Block("*", ""), Line("ART2"), "1",
       {}},
      {"an adopted booking, then a counted one", {"ART1", "ART2", "ART3"},
       Block("*", Line("ART1")) + Block("1", Line("ART2")), Line("ART3"), "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.scans, c.booked);
    Download();
    EXPECT_EQ(ExportFile(), c.exportBytes);
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(Setting("Records"), std::to_string(c.scans.size()));
    EXPECT_EQ(Setting("Kenmerk"), kToken);
    EXPECT_EQ(window.MessageTexts(), c.messages);
    EXPECT_FALSE(driver.erased);
    EXPECT_EQ(files.Contents(kBookedName), c.booked) << "the booked file is never written";
  }
}

// The scanner does not begin with the booked scans: -103, nothing
// written, nothing erased. A record not delivered: -100.
TEST_F(BookedRunTest, DownloadWhenTheScannerIsNotTheBookedOne) {
  const std::string booked = Block("2", Line("ART1", "2"));
  struct Case {
    const char* name;
    std::vector<std::string> scans;
    std::vector<int> skipped;
    std::string lastError;
    std::string message;
  } cases[] = {
      {"another scanner on the cradle", {"OTHER1", "AA2", "ART2"}, {}, "-103",
       "De barcodes in de scanner zijn niet de geboekte: blok 1 van het geboekte bestand komt niet overeen.|Er is "
       "niets gewist en niets geboekt. Staat er een andere scanner in de houder, of is de scanner toch gewist?"},
      {"the erase worked after all", {"ART2"}, {}, "-103",
       "De scanner houdt minder barcodes dan er geboekt zijn: geboekt 2, in de scanner 1.|Er is niets gewist en "
       "niets geboekt. Staat er een andere scanner in de houder, of is de scanner toch gewist?"},
      {"the booked quantity differs", {"ART1", "AA3", "ART2"}, {}, "-103",
       "De barcodes in de scanner zijn niet de geboekte: blok 1 van het geboekte bestand komt niet overeen.|Er is "
       "niets gewist en niets geboekt. Staat er een andere scanner in de houder, of is de scanner toch gewist?"},
      {"a booked record not delivered", {"ART1", "AA2", "ART2"}, {1}, "-100",
       "Barcode 2 van 3 kon niet worden gelezen. Fout: 0"},
      {"a new record not delivered", {"ART1", "AA2", "ART2"}, {2}, "-100",
       "Barcode 3 van 3 kon niet worden gelezen. Fout: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.scans, booked);
    for (int index : c.skipped) driver.skipped.insert(index);
    Download();
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(ExportFile(), "");
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(driver.erased);
  }
}

// A download behind the booked scans that never read the scanner has no
// Records of its own: it ends with the code of its cause (-102 no scanner,
// -101 no export file), never a 0 that a caller would take for "nothing
// new" beside an earlier run's Records, and the earlier Records stay.
TEST_F(BookedRunTest, DownloadThatNeverReadTheScannerEndsWithItsCause) {
  struct Case {
    const char* name;
    const char* lastError;
  } cases[] = {{"no scanner on any port", "-102"}, {"export file not made", "-101"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({"ART1", "AA2", "ART2"}, Block("2", Line("ART1", "2")));
    SetSetting("Records", "7");
    if (c.name[0] == 'n') {
      driver.port = 0;
    } else {
      files.HoldByOtherProgram("DOWNLOAD.TXT");
    }
    Download();
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(Setting("Records"), "7");
    EXPECT_EQ(window.messages.size(), 1u);
    EXPECT_FALSE(driver.erased);
  }
}

// The guarded erase erases only a scanner that holds exactly the booked
// scans; it never touches an export file.
TEST_F(BookedRunTest, GuardedEraseErasesOnlyTheBookedScans) {
  const std::string a1q2 = Line("ART1", "2");
  struct Case {
    const char* name;
    std::vector<std::string> scans;
    std::string booked;
    void (*fault)(FakeScannerDriver&);
    std::string lastError;
    bool erased;
    std::vector<std::string> messages;
    int clears = 0;  // clear calls
  } cases[] = {
      {"exactly the booked scans", {"ART1", "AA2", "ART2"}, Block("2", a1q2) + Block("1", Line("ART2")), nullptr,
       "0", true, {}, 1},
      {"exactly an adopted booking", {"ART1", "AA2"}, Block("*", a1q2), nullptr, "0", true, {}, 1},
      {"an empty scanner, nothing booked", {}, "", nullptr, "0", true, {"Geen barcodes in de scanner."}, 1},
      // New scans are no fault: no box holds the caller's next round up.
      {"new scans behind the booked ones", {"ART1", "AA2", "ART2"}, Block("2", a1q2), nullptr, "-104", false, {}},
      {"a quantity behind the booked scans", {"ART1", "AA2", "AA0"}, Block("2", a1q2), nullptr, "-104", false, {}},
      {"another scanner", {"OTHER1", "AA2"}, Block("2", a1q2), nullptr, "-103", false,
       {"De barcodes in de scanner zijn niet de geboekte: blok 1 van het geboekte bestand komt niet overeen.|Er is "
        "niets gewist en niets geboekt. Staat er een andere scanner in de houder, of is de scanner toch gewist?"}},
      {"an erase that worked after all", {}, Block("2", a1q2), nullptr, "-103", false,
       {"Geen barcodes in de scanner.",
        "De scanner houdt minder barcodes dan er geboekt zijn: geboekt 2, in de scanner 0.|Er is niets gewist en "
        "niets geboekt. Staat er een andere scanner in de houder, of is de scanner toch gewist?"}},
      {"a booked record not delivered", {"ART1", "AA2"}, Block("2", a1q2),
       [](FakeScannerDriver& d) { d.skipped.insert(0); }, "-100", false,
       {"Barcode 1 van 2 kon niet worden gelezen. Fout: 0"}},
      {"the clear fails", {"ART1", "AA2"}, Block("2", a1q2), [](FakeScannerDriver& d) { d.clearResult = -1; }, "-1",
       false, {"Scanner kon niet worden gewist. Fout: -1"}, 1},
      {"the clear erases but says it failed", {"ART1", "AA2"}, Block("2", a1q2),
       [](FakeScannerDriver& d) {
         d.clearResult = -7;
         d.clearErasesAnyway = true;
       },
       "-7", true, {"Scanner kon niet worden gewist. Fout: -7"}, 1},
      {"a read error", {"ART1", "AA2"}, Block("2", a1q2), [](FakeScannerDriver& d) { d.readResult = -7; }, "-7",
       false, {"Command lrc error"}},
      {"no scanner on any port", {"ART1", "AA2"}, Block("2", a1q2), [](FakeScannerDriver& d) { d.port = 0; }, "-1",
       false, {"Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com1)?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.scans, c.booked);
    if (c.fault) c.fault(driver);
    Erase();
    EXPECT_EQ(Setting("LastError"), c.lastError);
    EXPECT_EQ(driver.erased, c.erased);
    EXPECT_EQ(driver.CountCalls("csp2ClearData("), c.clears);
    EXPECT_EQ(window.MessageTexts(), c.messages);
    EXPECT_EQ(Setting("Kenmerk"), kToken);
    EXPECT_FALSE(window.ran) << "no progress window, as for a delete run";
    EXPECT_EQ(ExportFile(), EarlierExport()) << "the guarded erase touches no export file";
    for (const std::string& call : runLock.calls)
      EXPECT_EQ(call.find("scan export"), std::string::npos) << "the guarded erase takes no export lock: " << call;
  }
}

// A run that cannot go is refused before anything: LastError -105, one
// report, no driver call, the earlier export untouched; Kenmerk is written
// whenever its token is valid.
TEST_F(BookedRunTest, RefusedRunsDoNothing) {
  const std::string valid = Block("1", Line("ART1"));
  struct Case {
    const char* name;
    std::string parameters;
    std::string booked;  // the booked file's bytes; "<none>": no such file
    std::string report;  // without the closing "Deze start doet niets" line
    bool kenmerkWritten;
  } cases[] = {
      {"booked file missing", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", "<none>",
       "Het geboekte bestand kon niet worden gelezen: GEBOEKT.TXT. Fout: 2 (File Not Found)", true},
      {"header without CR", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", "#GEBOEKT 1 6\nART1\r\n",
       "Het geboekte bestand is niet in orde: GEBOEKT.TXT|Blok 1 (vanaf byte 0): de kop is niet \"#GEBOEKT <aantal> "
       "<bytes>\" met CR LF.", true},
      {"fewer bytes than the header says", "/WISGEBOEKT:GEBOEKT.TXT /KENMERK:T1", valid + "#GEBOEKT 1 9\r\nART2\r\n",
       "Het geboekte bestand is niet in orde: GEBOEKT.TXT|Blok 2 (vanaf byte 20): het bestand houdt minder bytes dan "
       "de kop noemt.", true},
      {"something after the last block", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", valid + "ART2\r\n",
       "Het geboekte bestand is niet in orde: GEBOEKT.TXT|Blok 2 (vanaf byte 20): de kop is niet \"#GEBOEKT <aantal> "
       "<bytes>\" met CR LF.", true},
      {"both runs", "/NAGEBOEKT:GEBOEKT.TXT /WISGEBOEKT:GEBOEKT.TXT /KENMERK:T1", valid,
       "/NAGEBOEKT en /WISGEBOEKT kunnen niet samen worden gegeven.", true},
      {"an option beside /DELETE", "/WISGEBOEKT:GEBOEKT.TXT /KENMERK:T1 /DELETE", valid,
       "/DELETE kan niet samen met /NAGEBOEKT, /WISGEBOEKT of /KENMERK worden gegeven.", true},
      {"/KENMERK beside /DELETE", "/delete /kenmerk:T1", valid,
       "/DELETE kan niet samen met /NAGEBOEKT, /WISGEBOEKT of /KENMERK worden gegeven.", true},
      {"no /KENMERK", "/NAGEBOEKT:GEBOEKT.TXT", valid, "/KENMERK ontbreekt.", false},
      {"a token of 33 characters", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:" + std::string(33, 'a'), valid,
       "/KENMERK moet 1 tot 32 letters of cijfers zijn: " + std::string(33, 'a'), false},
      {"a token with a dash", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:a-b", valid,
       "/KENMERK moet 1 tot 32 letters of cijfers zijn: a-b", false},
      {"/KENMERK twice", "/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1 /KENMERK:T2", valid, "/KENMERK is meer dan eens gegeven.",
       false},
      {"/KENMERK alone", "/KENMERK:T1", valid, "/KENMERK hoort bij /NAGEBOEKT of /WISGEBOEKT.", true},
      {"/NAGEBOEKT without a file", "/NAGEBOEKT /KENMERK:T1", valid, "/NAGEBOEKT noemt geen geboekt bestand.", true},
      {"the booked file is the export file", "GEBOEKT.TXT /NAGEBOEKT:geboekt.txt /KENMERK:T1", valid,
       "Het geboekte bestand is het export bestand: geboekt.txt", true},
      {"a booked file name too long", "/WISGEBOEKT:" + std::string(300, 'g') + " /KENMERK:T1", valid,
       "Het geboekte bestand kon niet worden gelezen: " + std::string(300, 'g') + ". Fout: 45 (Invalid Filename)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({"ART1", "ART2"}, c.booked);
    if (c.booked == "<none>") {
      files = FakeOsFile();
      files.SetFile("DOWNLOAD.TXT", EarlierExport());
    }
    const std::string bookedBefore = files.Contents(kBookedName);
    RunProgram(c.parameters);
    EXPECT_EQ(Setting("LastError"), "-105");
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{c.report + kNothingDone});
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_TRUE(driver.loads.empty()) << "not even the library is loaded";
    EXPECT_EQ(ExportFile(), EarlierExport());
    EXPECT_EQ(files.Contents(kBookedName), bookedBefore);
    EXPECT_EQ(Setting("Kenmerk"), c.kenmerkWritten ? "T1" : "<absent>");
    EXPECT_EQ(Setting("Records"), "<absent>");
  }
}

// The order of the settings writes: the mark, the token, then the record
// count and the result. A caller that reads LastError beside its own token
// finds Records of the same run.
TEST_F(BookedRunTest, KenmerkAfterTheMarkAndRecordsBeforeTheResult) {
  Prepare({"ART1", "AA2", "ART2"}, Block("2", Line("ART1", "2")));
  Download();
  EXPECT_EQ(store.puts, (std::vector<std::string>{"Scanner/LastError=-100", std::string("Scanner/Kenmerk=") + kToken,
                                                  "Scanner/Records=3", "Scanner/LastError=1",
                                                  "__Dont_Touch_Me__/Sectors=0"}));
  Prepare({"ART1", "AA2"}, Block("2", Line("ART1", "2")));
  Erase();
  EXPECT_EQ(store.puts, (std::vector<std::string>{"Scanner/LastError=-100", std::string("Scanner/Kenmerk=") + kToken,
                                                  "Scanner/Records=2", "Scanner/LastError=0",
                                                  "__Dont_Touch_Me__/Sectors=0"}));
}

// Records that cannot be written: the caller could not book the range, so
// LastError stays -100, and a box says so in every mode.
TEST_F(BookedRunTest, RecordsRefusedLeavesTheRunIncomplete) {
  for (bool silent : {false, true}) {
    Prepare({"ART1", "AA2", "ART2"}, Block("2", Line("ART1", "2")));
    SetSetting("Silent", silent ? "1" : "0");
    store.FailPut(3, 32);  // the mark, Kenmerk, then Records
    Download();
    EXPECT_EQ(Setting("LastError"), "-100");
    ASSERT_FALSE(window.messages.empty());
    const std::string box = window.messages.back().text;
    EXPECT_EQ(box.rfind("Records kon niet in het instellingen bestand worden gezet. Fout: 32", 0), 0u) << box;
  }
}

// The model CS2000 (Csp32.dll, one frame byte) goes the same way.
TEST_F(BookedRunTest, TheOtherModelToo) {
  const std::string booked = Block("2", Line("ART1", "2"));
  Prepare({}, booked);
  SetSetting("Device", "CS2000");
  driver.model = "CS2000";
  for (const char* scan : {"ART1", "AA2", "LONG-SHELF-CODE-0001"}) driver.AddBarcode(scan);
  Download();
  EXPECT_EQ(Setting("LastError"), "1");
  EXPECT_EQ(ExportFile(), Line("LONG-SHELF-CODE-0001"));
  driver.records.pop_back();
  Erase();
  EXPECT_EQ(Setting("LastError"), "0");
  EXPECT_EQ(driver.CountCalls("cspClearBarCodes("), 1);
  EXPECT_EQ(driver.CountCalls("cspPowerDown("), 2);
}

// A refused Kenmerk ends the run there: the caller would not trust its
// result. LastError stays -100 and nothing is done.
TEST_F(BookedRunTest, KenmerkRefusedEndsTheRunAtItsStart) {
  Prepare({"ART1", "AA2"}, Block("2", Line("ART1", "2")));
  SetSetting("Silent", "1");
  store.FailPut(2, 32);
  Erase();
  EXPECT_EQ(Setting("LastError"), "-100");
  EXPECT_TRUE(driver.calls.empty());
  ASSERT_EQ(window.messages.size(), 1u);
  const std::string box = window.messages[0].text;
  EXPECT_EQ(box.rfind("Kenmerk kon niet in het instellingen bestand worden gezet. Fout: 32", 0), 0u) << box;
}

// Parameter 1 is the export file unless it is one of the options.
TEST_F(BookedRunTest, ExportFileBesideTheOptions) {
  for (const auto& [parameters, exportName] :
       {std::pair<std::string, std::string>{"OUT.TXT /NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", "OUT.TXT"},
        {"/NAGEBOEKT:GEBOEKT.TXT /KENMERK:T1", "DOWNLOAD.TXT"},
        {"/kenmerk:T1 /nageboekt:GEBOEKT.TXT", "DOWNLOAD.TXT"},
        {"\"my out.txt\", /NAGEBOEKT:\"GEBOEKT.TXT\" /KENMERK:T1", "my out.txt"}}) {
    SCOPED_TRACE(parameters);
    Prepare({"ART1", "AA2", "ART2"}, Block("2", Line("ART1", "2")));
    RunProgram(parameters);
    EXPECT_EQ(Setting("LastError"), "1");
    EXPECT_EQ(files.Contents(exportName), Line("ART2"));
  }
}

// The booked file's format: what is a block, and what is refused.
TEST(BookedFileFormat, BlocksAndWhatIsNotOne) {
  struct Case {
    std::string text;
    bool valid;
    std::vector<std::pair<long long, std::string>> blocks;  // count (-1: "*"), bytes
  } cases[] = {
      {"", true, {}},
      {"#GEBOEKT 2 6\r\nART1\r\n", true, {{2, "ART1\r\n"}}},
      {"#GEBOEKT * 6\r\nART1\r\n#GEBOEKT 0 0\r\n", true, {{-1, "ART1\r\n"}, {0, ""}}},
      {"#GEBOEKT 3 20\r\n#GEBOEKT 1 6\r\nART1\r\n", true, {{3, "#GEBOEKT 1 6\r\nART1\r\n"}}},
      {"#GEBOEKT 007 0\r\n", true, {{7, ""}}},
      {"#GEBOEKT 2147483647 0\r\n", true, {{2147483647, ""}}},
      {"#GEBOEKT 2147483648 0\r\n", false, {}},
      {"#GEBOEKT -1 0\r\n", false, {}},
      {"#GEBOEKT +1 0\r\n", false, {}},
      {"#GEBOEKT  1 0\r\n", false, {}},
      {"#GEBOEKT 1 0 \r\n", false, {}},
      {"#geboekt 1 0\r\n", false, {}},
      {"#GEBOEKT 1\r\n", false, {}},
      {"#GEBOEKT ** 0\r\n", false, {}},
      {"#GEBOEKT 1 6\r\nART1\r", false, {}},
      {"#GEBOEKT 1 0\r\n\r\n", false, {}},
      {"#GEBOEKT 1 0", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<BookedBlock> blocks;
    std::string problem;
    ASSERT_EQ(ParseBookedFile(c.text, &blocks, &problem), c.valid);
    if (!c.valid) {
      EXPECT_EQ(problem.rfind("|Blok ", 0), 0u);
      continue;
    }
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].count ? *blocks[i].count : -1, c.blocks[i].first);
      EXPECT_EQ(blocks[i].bytes, c.blocks[i].second);
    }
  }
}

// A range converted for the comparison gives the very bytes a download of
// those records writes into its export file.
TEST_F(BookedRunTest, RangeBytesAreTheBytesADownloadWrites) {
  LoadLargeDownload(driver);
  driver.AddBarcode("ARTICLE\rWITH-CR");
  driver.AddBarcode("AA");
  RunProgram();
  std::vector<FixedText<kBufferSize>> texts;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(driver.records.size()); ++i)
    texts.push_back(FetchBarcode(Link(), i).text);
  ASSERT_GT(ExportFile().size(), 2048u);
  EXPECT_EQ(RangeBytes(texts, 0, texts.size()), ExportFile());
}

// A booked file larger than 64 MB is refused unread, with code 8.
TEST_F(BookedRunTest, BookedFileTooLarge) {
  std::string bytes;
  files.SetFile(kBookedName, std::string(kMaxBookedFileSize + 1, 'x'));
  EXPECT_EQ(ReadBookedFile(files, kBookedName, &bytes), 8);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(files.OpenHandles(), 0);
}

}  // namespace

namespace {

// The booked file read from disk through the platform's back end (POSIX
// natively, Win32 under Wine): whole, in more than one read call's worth,
// or not at all.
TEST(BookedFileOnDisk, ReadWholeOrNotAtAll) {
  TempFolder folder;
  const std::string path = folder.File("GEBOEKT.TXT");
  std::string bytes;
  for (int i = 0; bytes.size() < 200000; ++i) bytes += "#GEBOEKT 1 7\r\nART" + std::to_string(i % 10) + "\r\n";
  bytes += std::string(1, '\0') + "\xff";
  WriteBytes(path, bytes);
  std::string read;
  EXPECT_EQ(ReadBookedFile(SystemOsFile(), path, &read), 0);
  EXPECT_EQ(read, bytes);

  WriteBytes(path, "");
  EXPECT_EQ(ReadBookedFile(SystemOsFile(), path, &read), 0);
  EXPECT_EQ(read, "");

  EXPECT_EQ(ReadBookedFile(SystemOsFile(), folder.File("MISSING.TXT"), &read), 2);

  // A program that writes it now, and keeps others from writing: the file
  // is not read half-written.
  WriteBytes(path, bytes);
  TextFile writer([&] { return path; }, 32);
  ASSERT_EQ(writer.Open(), 0);
  EXPECT_EQ(ReadBookedFile(SystemOsFile(), path, &read), 5);
  EXPECT_EQ(read, "");
  EXPECT_EQ(writer.Close(), 0);
}

}  // namespace
