// One table of initialisation-file cases (file bytes before, one read or
// write, the value read or the file bytes after) run against this
// platform's profile store on a file in a fresh temporary folder: natively
// our INI engine, in the Windows build the system's profile calls under Wine.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "profilestore.h"
#include "tempfolder.h"

namespace {

enum class Op { kGet, kPut };

struct IniCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: the file does not exist
  Op op;
  const char* section;
  const char* key;
  std::string argument;  // the default for kGet, the value for kPut
  std::string expected;  // the value read for kGet, the file bytes after for kPut
  const char* wineDiffers = nullptr;  // why the case is skipped under Wine
};

const std::string kLong(1500, 'x');
const std::string kLongQuoted = "\"" + std::string(1200, 'q') + "\"";

const IniCase kCases[] = {
    // Reading.
    {"MissingFileGivesDefault", std::nullopt, Op::kGet, "Scanner", "Device", "CS1504", "CS1504"},
    {"MissingKeyGivesDefault", "[Scanner]\r\nPort=3\r\n", Op::kGet, "Scanner", "Device", "CS1504", "CS1504"},
    {"DefaultLosesTrailingSpaces", "[Scanner]\r\n", Op::kGet, "Scanner", "Device", "CS1504    ", "CS1504"},
    {"PresentKey", "[Scanner]\r\nDevice=CS2000\r\nPort=3\r\n", Op::kGet, "Scanner", "Port", "1", "3"},
    {"ValueKeepsLaterEqualsSigns", "[S]\r\nk = a=b \r\n", Op::kGet, "S", "k", "", "a=b"},
    {"PresentEmptyKeyIsNotDefault", "[Scanner]\r\nPort=\r\n", Op::kGet, "Scanner", "Port", "1", ""},
    {"NamesIgnoreCase", "[sCANNER]\r\ndevice=cs2000\r\n", Op::kGet, "Scanner", "DEVICE", "", "cs2000"},
    {"BlanksAroundKeyAndValueDropped", "[Scanner]\r\n  Port \t=  \t 3 4 \t \r\n", Op::kGet, "Scanner", "Port", "",
     "3 4"},
    {"BlanksAroundSectionNameDropped", "[ Scanner ]\r\nPort=3\r\n", Op::kGet, "Scanner", "Port", "", "3"},
    {"DoubleQuotesRemoved", "[S]\r\nk=  \"  a b \"  \r\n", Op::kGet, "S", "k", "", "  a b "},
    {"SingleQuotesRemoved", "[S]\r\nk='x'\r\n", Op::kGet, "S", "k", "", "x"},
    {"OnlyOuterQuotePairRemoved", "[S]\r\nk=\"'x'\"\r\n", Op::kGet, "S", "k", "", "'x'"},
    {"UnmatchedQuotesKept", "[S]\r\nk=\"x'\r\n", Op::kGet, "S", "k", "", "\"x'"},
    {"LoneQuoteKept", "[S]\r\nk=\"\r\n", Op::kGet, "S", "k", "", "\""},
    {"LongValueCutAt1023", "[S]\r\nk=" + kLong + "\r\n", Op::kGet, "S", "k", "", kLong.substr(0, 1023)},
    {"QuotesRemovedBeforeCut", "[S]\r\nk=" + kLongQuoted + "\r\n", Op::kGet, "S", "k", "", std::string(1023, 'q')},
    {"FirstOfEqualKeysWins", "[S]\r\nk=1\r\nK=2\r\n", Op::kGet, "S", "k", "", "1"},
    {"FirstOfEqualSectionsWins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", Op::kGet, "S", "k", "", "1"},
    {"KeyOfAnotherSectionNotFound", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", Op::kGet, "B", "k", "none", "none"},
    {"KeyBeforeAnySectionNotFound", "k=1\r\n[S]\r\nj=2\r\n", Op::kGet, "S", "k", "none", "none"},
    {"CommentLineSkipped", "[S]\r\n;k=1\r\n  ;k=2\r\nk=3\r\n", Op::kGet, "S", "k", "", "3"},
    {"CommentLineIsNoKey", "[S]\r\n;k=1\r\n", Op::kGet, "S", ";k", "none", "none",
     "Wine reads a comment line as a key named with its \";\""},
    {"LfLineEnds", "[A]\nk=1\n[S]\nj=2\nk=3\n", Op::kGet, "S", "k", "", "3"},
    {"CrLineEnds", "[A]\rk=1\r[S]\rj=2\rk=3\r", Op::kGet, "S", "k", "", "3"},
    {"LastLineWithoutLineEnd", "[S]\r\nk=3", Op::kGet, "S", "k", "", "3"},

    // Writing.
    {"PutMakesMissingFile", std::nullopt, Op::kPut, "__Dont_Touch_Me__", "Sectors", "0",
     "[__Dont_Touch_Me__]\r\nSectors=0\r\n"},
    {"PutReplacesKeepingLineAndSpelling", "[Scanner]\r\nlasterror=5\r\nPort=1\r\n", Op::kPut, "Scanner",
     "LastError", "-7", "[Scanner]\r\nlasterror=-7\r\nPort=1\r\n"},
    {"PutReplacesBlankSpacedKey", "[Scanner]\r\n  Port = 1\r\n", Op::kPut, "Scanner", "Port", "3",
     "[Scanner]\r\nPort=3\r\n"},
    {"PutReplacesFirstOfEqualKeys", "[S]\r\nk=1\r\nk=2\r\n", Op::kPut, "S", "K", "9", "[S]\r\nk=9\r\nk=2\r\n"},
    {"PutNewKeyAfterLastKeyOfSection", "[A]\r\na=1\r\n[B]\r\nb=1\r\n", Op::kPut, "a", "x", "2",
     "[A]\r\na=1\r\nx=2\r\n[B]\r\nb=1\r\n"},
    {"PutNewKeyInEmptySection", "[A]\r\n[B]\r\nb=1\r\n", Op::kPut, "A", "x", "2", "[A]\r\nx=2\r\n[B]\r\nb=1\r\n"},
    {"PutNewKeyInHeaderOnlyFile", "[A]", Op::kPut, "A", "x", "2", "[A]\r\nx=2\r\n"},
    {"PutNewKeyAfterLastLineWithoutLineEnd", "[A]\r\na=1", Op::kPut, "A", "x", "2", "[A]\r\na=1\r\nx=2\r\n"},
    {"PutNewKeyBeforeBlankLineOfSection", "[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n", Op::kPut, "A", "x", "2",
     "[A]\r\na=1\r\nx=2\r\n\r\n[B]\r\nb=1\r\n", "Wine drops blank lines when it rewrites the file"},
    {"PutNewSectionAtEnd", "[A]\r\na=1\r\n", Op::kPut, "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"PutNewSectionAfterMissingLineEnd", "[A]\r\na=1", Op::kPut, "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"PutNewSectionKeepsCommentsAndBlankLines", "; note\r\n[A]\r\na=1\r\n\r\n", Op::kPut, "B", "b", "2",
     "; note\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n", "Wine drops blank lines when it rewrites the file"},
    {"PutNewSectionKeepsComments", "; note\r\n[A]\r\n;c\r\na=1\r\n", Op::kPut, "B", "b", "2",
     "; note\r\n[A]\r\n;c\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"PutEmptyValue", "[S]\r\nk=1\r\n", Op::kPut, "S", "k", "", "[S]\r\nk=\r\n"},
    {"PutValueWithInnerBlanks", "[S]\r\n", Op::kPut, "S", "k", "a  b", "[S]\r\nk=a  b\r\n"},
    {"PutValueExactlyAsGiven", "[S]\r\n", Op::kPut, "S", "k", "  a ", "[S]\r\nk=  a \r\n",
     "Wine drops the blanks before a value it writes"},
    {"PutKeepsOtherLinesByteForByte", "[A]\n  a = 1 \n[S]\nk=1\n", Op::kPut, "S", "k", "2",
     "[A]\n  a = 1 \n[S]\nk=2\n", "Wine rewrites every line of the file in its own layout"},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

class ProfileStoreTable : public ::testing::TestWithParam<IniCase> {};

TEST_P(ProfileStoreTable, MatchesWindowsProfileCalls) {
  const IniCase& c = GetParam();
  if (c.wineDiffers != nullptr && RunningUnderWine()) GTEST_SKIP() << c.wineDiffers;

  TempFolder folder;
  const std::string file = folder.File("case.ini");
  if (c.before) WriteBytes(file, *c.before);
  ProfileStore& store = SystemProfileStore();

  if (c.op == Op::kGet) {
    EXPECT_EQ(store.Get(file, c.section, c.key, c.argument), c.expected);
    EXPECT_EQ(ReadBytes(file), c.before ? *c.before : "<missing>") << "a read changed the file";
  } else {
    EXPECT_EQ(store.Put(file, c.section, c.key, c.argument), 0);
    EXPECT_EQ(ReadBytes(file), c.expected);
    // Reading drops the blanks around a value, so compare without them.
    std::string written = c.argument;
    written.erase(0, written.find_first_not_of(' '));
    written.erase(written.find_last_not_of(' ') + 1);
    EXPECT_EQ(store.Get(file, c.section, c.key, "<absent>"), written) << "the written value reads back";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileStoreTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// A folder that cannot be written to loses the write without a crash and
// says so, and a later read gives the default.
TEST(ProfileStore, WriteIntoMissingFolderIsLost) {
  TempFolder folder;
  const std::string file = folder.File("no such folder/case.ini");
  ProfileStore& store = SystemProfileStore();
  EXPECT_NE(store.Put(file, "S", "k", "1"), 0);
  EXPECT_EQ(store.Get(file, "S", "k", "gone"), "gone");
}

// Whether an initialisation file exists: a folder of that name counts, and
// the letter case of the name does not matter, as for Windows file names.
TEST(ProfileStore, ExistsFindsFilesAndFoldersWhateverTheirCase) {
  TempFolder folder;
  WriteBytes(folder.File("scan.ini"), "[S]\r\n");
  std::filesystem::create_directory(folder.Path() / "folder.ini");
  ProfileStore& store = SystemProfileStore();
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"scan.ini", true},   {"SCAN.INI", true},  {"folder.ini", true},
      {"other.ini", false}, {"scan.in", false}, {"no such folder/scan.ini", false},
  };
  for (const auto& c : cases) EXPECT_EQ(store.Exists(folder.File(c.name)), c.exists) << c.name;
}

}  // namespace
