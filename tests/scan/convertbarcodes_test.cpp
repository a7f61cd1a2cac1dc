// The conversion of the barcode stream: quantity digits, the two column
// forms, blank articles, undelivered records, line breaks inside barcodes,
// and every file fault of the export file (open, append, the final
// write-out at the close).
#include "convertbarcodes.h"

#include "scan_fixture.h"

namespace {

// The record index that FakeScannerDriver does not deliver.
constexpr const char* kSkip = "<skip>";

class ConvertTest : public ScanTest {
 protected:
  ConvertTest() { files.SetFile("DOWNLOAD.TXT", ""); }

  // Converts the first `count` records as phase 3 does.
  ConversionResult ConvertRecords(std::int32_t count) {
    return ConvertBarcodes(Link(), count, exportFile, Reporter());
  }

  // Converts `stream` (CS1504 records; kSkip marks one not delivered) as
  // phase 3 does after a read of stream.size(); returns the export lines.
  std::vector<std::string> Convert(const std::vector<std::string>& stream) {
    for (std::size_t i = 0; i < stream.size(); ++i) {
      if (stream[i] == kSkip) {
        driver.skipped.insert(static_cast<std::int32_t>(i));
        driver.AddBarcode("");
      } else {
        driver.AddBarcode(stream[i]);
      }
    }
    const ConversionResult conversion = ConvertRecords(static_cast<std::int32_t>(stream.size()));
    result = conversion.code;
    complete = conversion.complete;
    articles = conversion.articles;
    return Lines(ExportFile());
  }

  TextFile exportFile{[] { return std::string("DOWNLOAD.TXT"); }, kRegelWidth, files};
  std::int32_t result = 99;
  bool complete = false;
  std::int32_t articles = -1;
};

std::vector<std::string> Repeat(std::vector<std::string> start, const std::string& record, int times) {
  for (int i = 0; i < times; ++i) start.push_back(record);
  return start;
}

const std::string kCapMessage =
    "Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 stuks gezet.|Barcode artikel: ";

}  // namespace

TEST_F(ConvertTest, QuantityDigits) {
  struct Case {
    const char* name;
    std::vector<std::string> stream;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
  } cases[] = {
      {"no quantity", {"ART1"}, {"ART1"}, {}},
      {"one digit", {"ART1", "AA7"}, {"ART1" + Spaces(20) + "7"}, {}},
      {"leading zeros dropped", {"ART1", "AA0", "AA0", "AA7"}, {"ART1" + Spaces(20) + "7"}, {}},
      {"zero alone leaves no quantity", {"ART1", "AA0"}, {"ART1"}, {}},
      {"a zero after a digit counts", {"ART1", "AA1", "AA0"}, {"ART1" + Spaces(19) + "10"}, {}},
      {"five digits", {"ART1", "AA1", "AA2", "AA3", "AA4", "AA5"}, {"ART1" + Spaces(16) + "12345"}, {}},
      {"sixth digit caps",
       {"ART1", "AA1", "AA2", "AA3", "AA4", "AA5", "AA6"},
       {"ART1" + Spaces(16) + "99999"},
       {kCapMessage + "ART1" + Spaces(11) + " aantal: 12345"}},
      {"seventh and later change nothing",
       {"ART1", "AA1", "AA2", "AA3", "AA4", "AA5", "AA6", "AA7", "AA8"},
       {"ART1" + Spaces(16) + "99999"},
       {kCapMessage + "ART1" + Spaces(11) + " aantal: 12345"}},
      {"more than 255 digit records stay capped",
       Repeat({"ART1"}, "AA1", 300),
       {"ART1" + Spaces(16) + "99999"},
       {kCapMessage + "ART1" + Spaces(11) + " aantal: 11111"}},
      {"the count of 256 digit records is still capped", Repeat({"ART1"}, "AA9", 256) , {"ART1" + Spaces(16) + "99999"},
       {kCapMessage + "ART1" + Spaces(11) + " aantal: 99999"}},
      {"AA alone is a space digit", {"ART1", "AA"}, {"ART1"}, {}},
      {"a space digit takes a place", {"ART1", "AA", "AA3"}, {"ART1" + Spaces(20) + "3"}, {}},
      {"only the third character counts", {"ART1", "AA12"}, {"ART1" + Spaces(20) + "1"}, {}},
      {"a letter third makes an article", {"ART1", "AAX1234567"}, {"ART1", "AAX1234567"}, {}},
      {"a letter between digits is an article, not a digit",
       {"ART1", "AA2", "AAX", "AA3"},
       {"ART1" + Spaces(20) + "2", "AAX" + Spaces(21) + "3"},
       {}},
      {"a blank or sign third makes an article", {"ART1", "AA 5", "AA-5"}, {"ART1", "AA 5", "AA-5"}, {}},
      {"every digit 0 to 9 is a quantity digit",
       {"ART1", "AA1", "AA2", "AA3", "AA4", "AA5", "ART2", "AA6", "AA7", "AA8", "AA9", "AA0"},
       {"ART1" + Spaces(16) + "12345", "ART2" + Spaces(16) + "67890"},
       {}},
      {"lower case aa is an article", {"ART1", "aa5"}, {"ART1", "aa5"}, {}},
      {"quantities only",
       {"AA5", "AA6"},
       {},
       {"De eerste barcode is een aantal. Dit aantal wordt genegeerd.",
        "De eerste barcode is een aantal. Dit aantal wordt genegeerd."}},
      {"a skipped record between digits is reported",
       {"ART1", "AA1", kSkip, "AA2"},
       {"ART1" + Spaces(19) + "12"},
       {"Barcode 3 van 4 kon niet worden gelezen. Fout: 0"}},
      {"the quantity belongs to its article", {"ART1", "AA3", "ART2", "ART3", "AA4"},
       {"ART1" + Spaces(20) + "3", "ART2", "ART3" + Spaces(20) + "4"}, {}},
      {"a blank article drops its quantity silently", {"ART1", "", "AA5", "ART2"}, {"ART1", "ART2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.records.clear();
    driver.skipped.clear();
    window.messages.clear();
    files.SetFile("DOWNLOAD.TXT", "");

    EXPECT_EQ(Convert(c.stream), c.lines);
    EXPECT_EQ(window.MessageTexts(), c.messages);
    EXPECT_EQ(result, 0);
  }
}

TEST_F(ConvertTest, ColumnFormsByArticleLength) {
  const std::string a15 = "ABCDEFGHIJKLMNO";
  const std::string a16 = a15 + "P";
  const std::string a32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  const std::string a34 = a32 + "67";
  struct Case {
    std::string article;
    const char* quantity;  // nullptr: none
    std::string line;
  } cases[] = {
      {a15, nullptr, a15},
      {a15, "AA4", a15 + Spaces(9) + "4"},  // 25 characters
      {a16, nullptr, a16 + "; 1"},
      {a16, "AA4", a16 + ";" + Spaces(9) + "4"},
      {a32, nullptr, a32 + "; 1"},
      {a34, nullptr, a32 + "; 1"},
      {"  LEADING", nullptr, "  LEADING"},
      {"   LEADING" + std::string(6, 'X'), nullptr, "   LEADING" + std::string(6, 'X') + "; 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    driver.records.clear();
    files.SetFile("DOWNLOAD.TXT", "");
    std::vector<std::string> stream = {c.article};
    if (c.quantity) stream.push_back(c.quantity);
    EXPECT_EQ(Convert(stream), std::vector<std::string>{c.line});
  }
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(ConvertTest, CapMessageShowsTheArticlesFirst15Characters) {
  const std::string a34 = "EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL";
  Convert({a34, "AA1", "AA2", "AA3", "AA4", "AA5", "AA6"});
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{kCapMessage + "EFGHIJKLMNOPQRS aantal: 12345"});
}

// Every record the driver does not deliver is named with its number and the
// driver's result; the digits around it still count for the pending article.
// The export then misses a record of the download: it is not complete.
TEST_F(ConvertTest, UndeliveredRecordsAreReportedWithTheirNumberAndResult) {
  for (const char* text : {"11111111", "AA4", "UNDELIVERED", "AA5", "LOST", "ART2"}) driver.AddBarcode(text);
  driver.skipped.insert(2);
  driver.countOverride[4] = -5;
  const ConversionResult conversion = ConvertRecords(6);
  EXPECT_EQ(conversion.code, 0);
  EXPECT_EQ(conversion.articles, 2);
  EXPECT_EQ(Lines(ExportFile()), (std::vector<std::string>{"11111111" + Spaces(15) + "45", "ART2"}));
  EXPECT_EQ(window.MessageTexts(), (std::vector<std::string>{"Barcode 3 van 6 kon niet worden gelezen. Fout: 0",
                                                             "Barcode 5 van 6 kon niet worden gelezen. Fout: -5"}));
  EXPECT_FALSE(conversion.complete);
}

// A CR or LF inside a barcode would split its line and forge another export
// line; it is written as a blank. Other control bytes are data.
TEST_F(ConvertTest, LineBreaksInsideABarcodeAreWrittenAsBlanks) {
  struct Case {
    const char* name;
    std::string record;       // whole CS1504 record, frame bytes included
    std::int32_t count;       // byte count the driver reports; 0: the record's own
    std::vector<std::string> lines;
  } cases[] = {
      {"forged line", std::string("\x01\x16") + "ART1\r\nINJECTED;999" + "\x08\x1E\x0A\x18", 0,
       {"ART1  INJECTED;999; 1"}},
      {"lone LF and CR", std::string("\x01\x16") + "A\nB\rC" + "\x08\x1E\x0A\x18", 0, {"A B C"}},
      {"count pulls in the frame bytes", std::string("\x01\x16") + "ART1" + "\x08\x1E\x0A\x18", 14,
       {"ART1\x08\x1E \x18"}},
      {"GS1 separator and tab stay", std::string("\x01\x16") + "01\x1D" + "10AB\t9" + "\x08\x1E\x0A\x18", 0,
       {"01\x1D" "10AB\t9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.records = {c.record};
    driver.countOverride.clear();
    if (c.count != 0) driver.countOverride[0] = c.count;
    files.SetFile("DOWNLOAD.TXT", "");
    ConvertRecords(1);
    EXPECT_EQ(Lines(ExportFile()), c.lines);
  }
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(ConvertTest, NothingToConvertLeavesTheExportFileUnopened) {
  for (std::int32_t read : {0, -3}) {
    SCOPED_TRACE(read);
    files.FailOpen(5);  // an open would show as a message
    driver.AddBarcode("ART1");
    const ConversionResult conversion = ConvertRecords(read);
    EXPECT_EQ(conversion.code, 0);
    EXPECT_EQ(conversion.articles, 0);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(driver.calls.empty());
    files.ClearFaults();
  }
}

// Each conversion starts with no pending article and no quantity: digits
// scanned at the end of one stream never reach the next stream's article.
TEST_F(ConvertTest, AConversionStartsWithoutTheQuantityOfAnEarlierOne) {
  EXPECT_EQ(Convert({"ART1", "AA1", "AA2"}), std::vector<std::string>{"ART1" + Spaces(19) + "12"});
  driver.records.clear();
  files.SetFile("DOWNLOAD.TXT", "");
  EXPECT_EQ(Convert({"ART2", "AA"}), std::vector<std::string>{"ART2"});
  EXPECT_EQ(articles, 1);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(ConvertTest, ExportFileThatCannotBeOpenedIsReportedAndNothingIsFetched) {
  files.FailOpen(5);
  driver.AddBarcode("ART1");
  const ConversionResult conversion = ConvertRecords(1);
  EXPECT_EQ(conversion.code, -9);
  EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Export bestand kon niet worden geopend. Fout: 5"});
  EXPECT_FALSE(conversion.complete);
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(files.OpenHandles(), 0);
}

// Lines of 32-character articles ("; 1" form) fill the 1024-byte write
// buffer after 27 lines, so the 28th line's append writes it out.
TEST_F(ConvertTest, FailedAppendIsReportedWithTheLineAndLaterLinesAreWritten) {
  std::vector<std::string> stream;
  std::vector<std::string> all;
  for (int i = 0; i < 40; ++i) {
    std::string article = "ARTICLE-" + std::string(22, 'A') + (i < 10 ? "0" : "") + std::to_string(i);
    stream.push_back(article);
    all.push_back(article + "; 1");
  }
  files.FailWrite(1, 5);
  std::vector<std::string> written = Convert(stream);

  ASSERT_EQ(window.messages.size(), 1u);
  ASSERT_EQ(written.size(), all.size() - 1);
  // The one line missing from the file is the one the message names.
  std::size_t missing = 0;
  while (missing < written.size() && written[missing] == all[missing]) ++missing;
  std::vector<std::string> expected = all;
  expected.erase(expected.begin() + static_cast<long>(missing));
  EXPECT_EQ(written, expected);
  EXPECT_EQ(window.messages[0].text, "Barcode kon niet worden toegevoegd! Fout: 5|" + all[missing]);
  EXPECT_FALSE(complete);
}

TEST_F(ConvertTest, FailedFinalWriteOutIsReportedAsNotSaved) {
  struct Case {
    const char* name;
    bool failWrite;
  } cases[] = {{"write-out fails", true}, {"flush fails", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.records.clear();
    window.messages.clear();
    files.SetFile("DOWNLOAD.TXT", "");
    if (c.failWrite) {
      files.FailWrite(1, 5);
    } else {
      files.FailFlush(5);
    }
    Convert({"ART1", "AA2", "ART2"});
    EXPECT_EQ(window.MessageTexts(), std::vector<std::string>{"Export bestand kon niet worden opgeslagen. Fout: 5"});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(files.OpenHandles(), 0);
    EXPECT_FALSE(complete);
  }
}

// A disk that fills up during the conversion and stays full refuses every
// line from there on. The first refused line is reported with its text; the
// later ones are counted in one report at the end, together with the close
// that could not save the buffered lines: two reports, not one per line.
// The lines that did reach the file are whole lines, in order.
TEST_F(ConvertTest, ADiskThatStaysFullGivesTwoReportsWithTheCount) {
  std::vector<std::string> stream;
  std::vector<std::string> all;
  for (int i = 0; i < 600; ++i) {
    std::string article = "ARTICLE-" + std::to_string(100000 + i);
    stream.push_back(article);
    all.push_back(article);
  }
  files.FailEveryWriteFrom(4, 112);  // after create, open, size: the first write-out fills the disk
  const std::vector<std::string> written = Convert(stream);

  ASSERT_GT(written.size(), 0u);
  ASSERT_LT(written.size(), 100u);
  EXPECT_EQ(written, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(written.size())));
  // Lines the file took into its buffer (from the first write-out that
  // failed up to the refusals) are lost at the close; all the others were
  // refused one by one.
  const std::size_t bufferLines = 1024 / (all[0].size() + 2);
  const std::size_t refused = all.size() - written.size() - bufferLines;
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].text,
            "Barcode kon niet worden toegevoegd! Fout: 112|" + all[written.size() + bufferLines]);
  EXPECT_EQ(window.messages[1].text, "Nog " + std::to_string(refused - 1) +
                                         " regels konden niet aan het export bestand worden toegevoegd. Fout: 112"
                                         "|Export bestand kon niet worden opgeslagen. Fout: 112");
  EXPECT_FALSE(complete);
  EXPECT_EQ(files.OpenHandles(), 0);
}
