// The scanner link: port probe, read results and their messages, the two
// record layouts, the bounds of the record buffer, clearing and reset.
#include "scannerlink.h"

#include <cstdint>
#include <cstring>

#include "scan_fixture.h"

using LinkTest = ScanTest;

std::vector<std::string> ProbePrompts(int from, int to) {
  std::vector<std::string> prompts;
  for (int n = from; n >= to; --n) prompts.push_back("Checking COM-port: " + std::to_string(n));
  return prompts;
}

// The configured port 3 is tried first as csp2Init(2) with no prompt; the probe then runs from
// prompt 16 down, and each prompt's number is one more than the index passed to the driver. The
// scanner on port 5 answers at csp2Init(4), so there are 13 calls and the prompts run from 16 down
// to 5.
TEST_F(LinkTest, ProbeFindsTheScannerOnAnotherPortAndNamesIt) {
  driver.port = 5;
  const OpenedLink opened = InitScanner(&Link("CS1504"), 3, window, Reporter());
  EXPECT_EQ(opened.result, 0);

  std::vector<std::string> expected = {"csp2Init(2) = -1"};
  for (int index = 15; index >= 5; --index) expected.push_back("csp2Init(" + std::to_string(index) + ") = -1");
  expected.push_back("csp2Init(4) = 0");
  EXPECT_EQ(driver.calls, expected);
  EXPECT_EQ(window.prompts, ProbePrompts(16, 5));
  EXPECT_EQ(opened.port, 5);
  EXPECT_TRUE(opened.probed) << "the port found is to be stored";
  EXPECT_TRUE(window.messages.empty());
}

// Every attempt fails here, so the probe runs to its end. That is one try at the configured port
// plus 16 probe ports, for 17 init calls and no other driver call. The first failure's code is
// returned and the configured port is kept.
TEST_F(LinkTest, NoPortAnswersGivesSeventeenAttemptsAndTheFirstFailure) {
  struct Case {
    std::string model;
    const char* device;
    const char* initName;
    std::string message;
  } cases[] = {
      {"CS1504", "CS1504", "csp2Init(",
       "Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com3)?"},
      {"CS2000", "CS2000", "cspInit(",
       "Initialisatie fout van de CS2000-scanner.|Is de scanner juist aangesloten (op Com3)?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    driver.calls.clear();
    window.messages.clear();
    window.prompts.clear();
    driver.model = c.model;
    driver.port = 0;
    // Failures return 5 rather than the -1 seen elsewhere. This shows that the result is the
    // driver's code passed on, not a fixed value.
    driver.initFailure = 5;

    const OpenedLink opened = InitScanner(&Link(c.device), 3, window, Reporter());
    EXPECT_EQ(opened.result, 5);
    // The count of init calls equals the count of all calls, so no other driver function is called
    // after the probe fails.
    EXPECT_EQ(driver.CountCalls(c.initName), 17);
    EXPECT_EQ(driver.calls.size(), 17u);
    EXPECT_EQ(driver.calls.front(), std::string(c.initName) + "2) = 5");
    EXPECT_EQ(driver.calls.back(), std::string(c.initName) + "0) = 5");
    EXPECT_EQ(window.prompts, ProbePrompts(16, 1));
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{c.message});
    // The "|" in the stored message becomes a CR LF pair in the text shown in the box.
    EXPECT_EQ(MessageBoxText(c.message), "Initialisatie fout van de " + std::string(c.device) +
                                             "-scanner.\r\nIs de scanner juist aangesloten (op Com3)?");
    EXPECT_EQ(opened.port, 3);
    EXPECT_FALSE(opened.probed);
  }
}

// The first call always gets the configured port minus one, with no range check: 0 gives -1, and
// INT32_MIN wraps to 2147483647. Only the probe, which ends at index 0, finds the scanner that the
// fixture answers on port 1.
TEST_F(LinkTest, FirstAttemptUsesTheConfiguredPortEvenOutsideTheProbeRange) {
  struct Case {
    std::int32_t port;
    const char* firstCall;
  } cases[] = {{1, "csp2Init(0) = 0"},
               {0, "csp2Init(-1) = -1"},
               {17, "csp2Init(16) = -1"},
               {INT32_MIN, "csp2Init(2147483647) = -1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    driver.calls.clear();
    const OpenedLink opened = InitScanner(&Link("CS1504"), c.port, window, Reporter());
    EXPECT_EQ(opened.result, 0);
    EXPECT_EQ(driver.calls.front(), c.firstCall);
    EXPECT_EQ(driver.calls.back(), "csp2Init(0) = 0");
    EXPECT_EQ(opened.port, 1);
  }
}

// Model codes match only exactly: case, prefix and suffix all count. A null link makes InitScanner
// return -9 with one message and no driver call.
TEST_F(LinkTest, UnknownModelCodeIsRefusedWithoutDriverCalls) {
  for (const char* device : {"CS1234", "", "cs2000", "CS200", "CS2000X"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(FindScannerModel(device), nullptr);
  }
  const OpenedLink opened = InitScanner(nullptr, 1, window, Reporter());
  EXPECT_EQ(opened.result, -9);
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{"Er is geen juiste scannercode ingegeven. Bel Dresmo Software!"});
  // That a whole run with an unknown code loads and calls no driver is
  // DriverLoadTest.UnknownModelLoadsNothing: a null link here reaches none.
}

// ReadScanner returns the driver's count unchanged. Only zero and negative counts give a message:
// named codes get their own text and the rest get their number. Every message uses the same
// caption and the warning icon.
TEST_F(LinkTest, ReadResultsAndTheirMessages) {
  struct Case {
    std::int32_t read;
    const char* message;  // nullptr: none
  } cases[] = {
      {12, nullptr},
      {5, nullptr},
      {0, "Geen barcodes in de scanner."},
      {-1, "Communications error"},
      {-4, "Invalid command"},
      {-7, "Command lrc error"},
      {-8, "Received character error"},
      {-9, "General error"},
      // Codes without a text of their own are reported with their number.
      {-2, "Scanner kon niet worden uitgelezen. Fout: -2"},
      {-3, "Scanner kon niet worden uitgelezen. Fout: -3"},
      {-5, "Scanner kon niet worden uitgelezen. Fout: -5"},
      {-6, "Scanner kon niet worden uitgelezen. Fout: -6"},
      {-100, "Scanner kon niet worden uitgelezen. Fout: -100"},
      {INT32_MIN, "Scanner kon niet worden uitgelezen. Fout: -2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    window.messages.clear();
    driver.readResult = c.read;
    EXPECT_EQ(ReadScanner(Link(), Reporter()), c.read);
    std::vector<std::string> expected;
    if (c.message) expected.push_back(c.message);
    EXPECT_EQ(window.MessageTexts(), expected);
    for (const auto& m : window.messages) {
      EXPECT_EQ(m.caption, "1-knop scanner");
      EXPECT_EQ(m.icon, MessageIcon::Warning);
    }
  }
}

// The CS2000 calls use the csp names with a maximum of 80. The count 5 for "1234" is the four text
// bytes plus the one frame byte before them. Reset calls restore and then power-down.
TEST_F(LinkTest, EachModelUsesItsOwnLibrary) {
  driver.model = "CS2000";
  driver.AddBarcode("1234");
  ScannerLink& link = Link("CS2000");
  ASSERT_EQ(InitScanner(&link, 1, window, Reporter()).result, 0);
  ASSERT_EQ(ReadScanner(link, Reporter()), 1);
  const BarcodeRecord record = FetchBarcode(link, 0);
  EXPECT_EQ(record.count, 5);
  EXPECT_EQ(record.text, "1234");
  ClearScanner(link);
  ResetPort(link, Reporter());
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"cspInit(0) = 0", "cspReadData() = 1", "cspGetBarcode(0, 80) = 5",
                                                    "cspClearBarCodes() = 0", "cspRestore() = 0",
                                                    "cspPowerDown() = 0"}));
  EXPECT_EQ(driver.loads, std::vector<std::string>{"Csp32.dll = loaded"}) << "only the model's own library";
}

// Every case comes right after a fetch that filled the whole buffer with
// "Q", so a read past the record or the buffer shows.
TEST_F(LinkTest, FetchTakesTheTextOutOfEachRecordLayout) {
  struct Case {
    const char* name;
    std::string model;
    std::string record;
    std::int32_t count;         // byte count the driver returns; -1: the record's length
    std::int32_t forcedWrite;   // bytes written whatever the maximum, no zero byte; -1: a sound driver
    std::int32_t returned;
    std::string text;
  } cases[] = {
      {"CS1504 record", "CS1504", "\x01\x02" "ABC\x11\x12\x13\x14", -1, -1, 9, "ABC"},
      {"CS1504 record of 1 to 5 bytes", "CS1504", "\x01\x02" "AB", -1, -1, 4, "AB"},
      {"CS1504 frame only", "CS1504", "\x01\x02\x11\x12\x13\x14", -1, -1, 6, ""},
      {"zero byte inside", "CS1504", std::string("\x01\x02" "AB\0CD\x11\x12\x13\x14", 10),
       -1, -1, 10, "AB"},
      {"CS2000 record", "CS2000", "\x01" "8710400011668", -1, -1, 14, "8710400011668"},
      {"CS2000 record of 1 byte", "CS2000", "\x01", -1, -1, 1, ""},
      {"CS2000 count short of the text", "CS2000", "\x01" "ABCDEF", 4, -1, 4, "ABC"},
      // The zero byte is looked for eight bytes at a time: on a word's edge,
      // past the first words, and a count that ends inside a word.
      {"zero byte at the eighth byte", "CS1504", std::string("\x01\x02" "ABCDEF\0GH", 10), 40,
       10, 40, "ABCDEF"},
      {"zero byte after two words", "CS1504",
       std::string("\x01\x02" "ABCDEFGHIJKLMNOPQ\0RS", 22), 60, 22, 60, "ABCDEFGHIJKLMNOPQ"},
      {"CS2000 count inside the second word", "CS2000", "\x01" "ABCDEFGHIJKLMNOP", 12, -1, 12,
       "ABCDEFGHIJK"},
      {"no zero byte after a short record", "CS1504", "\x01\x02" "AB", 40, 4, 40, "AB"},
      {"CS1504 count beyond the buffer", "CS1504", std::string(150, 'X'), 200, 150, 200,
       std::string(148, 'X')},
      {"CS2000 count beyond the buffer", "CS2000", std::string(150, 'X'), 200, 150, 200,
       std::string(149, 'X')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.model = c.model;
    // Record 0 is a buffer full of "Q". Fetching it first, with a forced write of the whole
    // buffer, fills the buffer, so any byte the second fetch reads beyond its own record shows up
    // as a Q.
    driver.records = {std::string(kBufferSize, 'Q'), c.record};
    driver.countOverride.clear();
    // The first fetch must report the whole buffer; the assertion on the next lines checks this
    // before the case itself runs.
    driver.countOverride[0] = static_cast<std::int32_t>(kBufferSize);
    if (c.count >= 0) driver.countOverride[1] = c.count;
    ScannerLink& link = Link(c.model == "CS2000" ? "CS2000" : "CS1504");
    driver.forcedWriteLength = static_cast<std::int32_t>(kBufferSize);
    ASSERT_EQ(FetchBarcode(link, 0).count, static_cast<std::int32_t>(kBufferSize));
    // For the short record with a forced write of 4 and a count of 40, the text stays "AB" rather
    // than picking up the Qs left by the first fetch. For a count of 200 past the buffer, the
    // count comes back as 200, while the text is the 150 written bytes less the leading frame: 148
    // for CS1504 and 149 for CS2000.
    driver.forcedWriteLength = c.forcedWrite;

    const BarcodeRecord record = FetchBarcode(link, 1);
    EXPECT_EQ(record.count, c.returned);
    // The CS1504 layout drops 2 bytes before and 4 after: the 9-byte record around "ABC" gives
    // "ABC". The CS2000 layout drops 1 byte before, so a count of 4 leaves "ABC".
    EXPECT_EQ(record.text.ClippedString(), c.text);
  }
}

// A record the driver skips and an index past the last record both give a count of 0 and blank
// text, not the text of a neighbouring record.
TEST_F(LinkTest, RecordNotDeliveredGivesNoText) {
  driver.AddBarcode("ABC");
  driver.AddBarcode("DEF");
  driver.skipped = {1};
  EXPECT_EQ(FetchBarcode(Link(), 0).text, "ABC");
  const BarcodeRecord skipped = FetchBarcode(Link(), 1);
  EXPECT_EQ(skipped.count, 0);
  EXPECT_TRUE(skipped.text.IsBlank());
  const BarcodeRecord beyond = FetchBarcode(Link(), 7);  // beyond the records
  EXPECT_EQ(beyond.count, 0);
  EXPECT_TRUE(beyond.text.IsBlank());
}

// CS1504 returns the restore's result, and CS2000 returns the power-down's result. The message
// appears only when the returned value is not zero.
TEST_F(LinkTest, ResetReportsOnlyTheResultThatCounts) {
  struct Case {
    std::string model;
    std::int32_t restore;
    std::int32_t powerDown;
    std::int32_t returned;
    bool message;
  } cases[] = {
      {"CS1504", 0, 0, 0, false},
      {"CS1504", 3, 0, 3, true},
      {"CS2000", 3, 0, 0, false},  // CS2000: the restore's result is not looked at
      {"CS2000", 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "restore " << c.restore << " power-down " << c.powerDown);
    window.messages.clear();
    driver.model = c.model;
    driver.restoreResult = c.restore;
    driver.powerDownResult = c.powerDown;
    EXPECT_EQ(ResetPort(Link(c.model == "CS2000" ? "CS2000" : "CS1504"), Reporter()),
              c.returned);
    std::vector<std::string> expected;
    if (c.message) expected.push_back("Seriele poort kon niet worden gereset.");
    EXPECT_EQ(window.MessageTexts(), expected);
  }
}

// Unlike reset, clear returns any driver result unchanged and shows no message.
TEST_F(LinkTest, ClearPassesTheDriverResultOnWithoutMessage) {
  driver.clearResult = 4;
  EXPECT_EQ(ClearScanner(Link()), 4);
  EXPECT_EQ(driver.calls, std::vector<std::string>{"csp2ClearData() = 4"});
  EXPECT_TRUE(window.messages.empty());
}

// Every row of the model table works end to end through its own library:
// its record layout gives back the text, the fetch asks its length, and
// only its library is loaded. A new row is tested here without more code.
TEST_F(LinkTest, EveryModelOfTheTableReadsThroughItsOwnLibrary) {
  for (const ScannerModel& model : kScannerModels) {
    SCOPED_TRACE(model.code);
    // The driver is made fresh for each model, so that calls and loads from an earlier row cannot
    // make the checks below pass or fail.
    driver = FakeScannerDriver();
    driver.model = model.code;
    driver.AddBarcode("8710400011668");
    ScannerLink& link = Link(model.code);
    ASSERT_EQ(InitScanner(&link, 1, window, Reporter()).result, 0);
    ASSERT_EQ(ReadScanner(link, Reporter()), 1);
    const BarcodeRecord record = FetchBarcode(link, 0);
    EXPECT_EQ(record.text.ClippedString(), "8710400011668");
    // The count is the 13 text bytes plus the model's frame bytes. For example, CS2000 has 1 byte
    // before and none after, giving 14.
    EXPECT_EQ(record.count, static_cast<std::int32_t>(13 + model.frameBefore + model.frameAfter));
    const DriverLibraryInfo& library = *model.library;
    // The third call, after init and read, is the fetch, and it asks for the model's own maximum
    // length.
    EXPECT_EQ(driver.calls.at(2), std::string(library.get) + "(0, " + std::to_string(model.maxLength) + ") = " +
                                      std::to_string(record.count));
    EXPECT_EQ(driver.loads, std::vector<std::string>{std::string(library.fileName) + " = loaded"});
  }
}
