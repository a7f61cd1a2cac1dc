// Loading the configured model's driver library: each way a library cannot
// be used (missing, of the other architecture, a function missing, another
// load error) and success, in a download and a delete run, with boxes and
// in silent mode, each from what an earlier good run left (LastError=22
// beside its export). A library that cannot be used is one report naming
// the file and the folder, LastError -100, the earlier export untouched,
// and no driver call.
#include <string>
#include <vector>

#include "scan_fixture.h"

namespace {

using DriverLoadTest = ScanTest;

const char* const kFolder = "C:\\Kassa\\Scan";

LibraryLoad Problem(LoadProblem problem, int osCode = 0, const char* osText = "", const char* function = "") {
  LibraryLoad load;
  load.problem = problem;
  load.folder = kFolder;
  load.osCode = osCode;
  load.osText = osText;
  load.function = function;
  load.programBits = 64;
  return load;
}

struct LoadCase {
  const char* name;
  bool fails;
  LibraryLoad load;
  std::string message;  // empty: none
};

std::vector<LoadCase> LoadCases() {
  return {
      {"loaded", false, LibraryLoad(), ""},
      {"missing", true, Problem(LoadProblem::NotFound, 126, "Module not found."),
       "Het stuurprogramma CSP2.dll is niet gevonden in de map van scan.exe: C:\\Kassa\\Scan|"
       "Zet CSP2.dll in deze map."},
      {"other architecture", true, Problem(LoadProblem::OtherArchitecture, 193, "Bad EXE format."),
       "Het stuurprogramma CSP2.dll in de map C:\\Kassa\\Scan is 32-bit, deze scan.exe is 64-bit.|"
       "Gebruik de 32-bit scan.exe."},
      {"function missing", true, Problem(LoadProblem::FunctionMissing, 127, "", "csp2GetPacket"),
       "In het stuurprogramma CSP2.dll in de map C:\\Kassa\\Scan ontbreekt de functie csp2GetPacket."},
      {"other load error", true, Problem(LoadProblem::OtherError, 5, "Access denied."),
       "Het stuurprogramma CSP2.dll in de map C:\\Kassa\\Scan kon niet worden geladen. Fout: 5 (Access denied.)"},
  };
}

TEST_F(DriverLoadTest, EachLoadProblemIsOneReportAndLeavesNoCountAndTheEarlierExport) {
  for (const char* parameters : {"", "/DELETE"}) {
    for (bool silent : {false, true}) {
      for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(std::string(c.name) + (silent ? ", silent " : ", boxes ") + parameters);
        StartFromEarlierRun(silent);
        window.ticksInsideMessageBox = 0;
        if (c.fails) driver.loadFailures["CSP2.dll"] = c.load;
        std::string lastErrorAtLoad, exportAtLoad;
        driver.onCall = [&] {
          if (!lastErrorAtLoad.empty()) return;
          lastErrorAtLoad = Setting("LastError");
          exportAtLoad = ExportFile();
        };
        RunProgram(parameters);

        // Loaded after the run marked itself unfinished, before the export
        // file was made: only the configured model's library.
        EXPECT_EQ(lastErrorAtLoad, "-100");
        EXPECT_EQ(exportAtLoad, EarlierExport());
        EXPECT_EQ(driver.loads, std::vector<std::string>{c.fails ? "CSP2.dll = failed" : "CSP2.dll = loaded"});

        const std::vector<std::string> reports =
            silent ? ErrorFileLines() : window.MessageTexts();
        if (!c.fails) {
          EXPECT_FALSE(driver.calls.empty());
          EXPECT_EQ(Setting("LastError"), std::string(parameters).empty() ? std::to_string(driver.records.size()) : "0");
          continue;
        }
        const std::string expected = silent ? c.message.substr(0, kErrRegelWidth) : c.message;
        EXPECT_EQ(reports, std::vector<std::string>{expected});
        if (silent) {
          EXPECT_TRUE(window.messages.empty()) << "silent: no box";
        }
        EXPECT_EQ(Setting("LastError"), "-100");
        EXPECT_EQ(ExportFile(), EarlierExport());
        EXPECT_TRUE(driver.calls.empty()) << "no driver call without the library";
        EXPECT_FALSE(window.ran) << "no progress window";
        EXPECT_FALSE(driver.erased);
      }
    }
  }
}

// A till has only its own model's library: the other one's absence does
// not matter, and is never looked for.
TEST_F(DriverLoadTest, OnlyTheConfiguredModelsLibraryIsLoaded) {
  struct Case {
    const char* model;
    const char* own;    // the file names of its library
    const char* other;  // and of the other one
    const char* loaded;
  } cases[] = {{"CS1504", "CSP2.dll", "Csp32.dll", "CSP2.dll = loaded"},
               {"CS2000", "Csp32.dll", "CSP2.dll", "Csp32.dll = loaded"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    StartFromEarlierRun(false);
    window.ticksInsideMessageBox = 0;
    driver.model = c.model;
    driver.records.clear();
    driver.AddBarcode("8710400011668");
    SetSetting("Device", c.model);
    driver.loadFailures[c.other] = Problem(LoadProblem::NotFound);
    RunProgram();
    EXPECT_EQ(driver.loads, std::vector<std::string>{c.loaded});
    EXPECT_EQ(Setting("LastError"), "1");
    EXPECT_EQ(ExportFile(), "8710400011668\r\n");
    EXPECT_TRUE(window.messages.empty());

    // And with its own library missing, the file named is its own.
    StartFromEarlierRun(false);
    SetSetting("Device", c.model);
    driver.loadFailures[c.own] = Problem(LoadProblem::NotFound);
    RunProgram();
    ASSERT_EQ(window.MessageTexts().size(), 1u);
    EXPECT_NE(window.MessageTexts()[0].find(c.own), std::string::npos);
    EXPECT_EQ(Setting("LastError"), "-100");
    EXPECT_EQ(ExportFile(), EarlierExport());
  }
}

// A model code that is none of the known ones loads nothing and keeps its
// own message and result, as before libraries were loaded at run time: -9
// for the delete run; a download writes -102, as after any failed init.
TEST_F(DriverLoadTest, UnknownModelLoadsNothing) {
  for (const char* parameters : {"", "/DELETE"}) {
    SCOPED_TRACE(parameters);
    StartFromEarlierRun(false);
    SetSetting("Device", "CS1234");
    RunProgram(parameters);
    EXPECT_TRUE(driver.loads.empty());
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(window.MessageTexts(),
              std::vector<std::string>{"Er is geen juiste scannercode ingegeven. Bel Dresmo Software!"});
    EXPECT_EQ(Setting("LastError"), std::string(parameters).empty() ? "-102" : "-9");
  }
}

// The message of each problem names the program's own architecture and the
// other one, whichever build runs.
TEST_F(DriverLoadTest, OtherArchitectureMessageNamesTheScanToUse) {
  LibraryLoad load = Problem(LoadProblem::OtherArchitecture, 193);
  load.programBits = 32;
  EXPECT_EQ(LoadProblemMessage("Csp32.dll", load),
            "Het stuurprogramma Csp32.dll in de map C:\\Kassa\\Scan is 64-bit, deze scan.exe is 32-bit.|"
            "Gebruik de 64-bit scan.exe.");
  load = Problem(LoadProblem::OtherError, 1114);
  EXPECT_EQ(LoadProblemMessage("Csp32.dll", load),
            "Het stuurprogramma Csp32.dll in de map C:\\Kassa\\Scan kon niet worden geladen. Fout: 1114");
}

}  // namespace
