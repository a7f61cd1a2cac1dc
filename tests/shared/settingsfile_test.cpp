// SettingsFile over this platform's profile store (natively our INI engine,
// in the Windows build the system's profile calls under Wine): the
// bookkeeping section written at Close, reads with and without a default,
// numbers, file names and the system's own initialisation file.
#include "settingsfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "fixedtext.h"
#include "profilestore.h"
#include "tempfolder.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Each test has its own settings file in a fresh folder, by absolute name.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::string File() const { return folder_.File("scan.ini"); }

  // Opens the manager on the file holding `content`, applies `step`, closes
  // it and returns the file's bytes.
  template <typename Step>
  std::string RunOnFile(const std::string& content, Step step) {
    WriteBytes(File(), content);
    SettingsFile settings;
    settings.Open(File());
    step(settings);
    EXPECT_EQ(settings.Close(), 0);
    return ReadBytes(File());
  }

  TempFolder folder_;
};

TEST_F(SettingsFileTest, OpenAndCloseMakeMissingFileWithEmptyBookkeeping) {
  SettingsFile settings;
  settings.Open(File());
  EXPECT_EQ(ReadBytes(File()), "<missing>") << "Open alone writes nothing";
  EXPECT_EQ(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(File()), "[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(SettingsFileTest, WellFormedBookkeepingComesBackUnchanged) {
  const std::string content =
      "[Scanner]\r\nDevice=CS2000\r\n"
      "[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=a,b,c\r\nSectors_2=x y,,z\r\n";
  EXPECT_EQ(RunOnFile(content, [](SettingsFile&) {}), content);
}

TEST_F(SettingsFileTest, MissingEntryKeyIsWrittenBackAsUnknown) {
  std::string after = RunOnFile("[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=a,b,c\r\n", [](SettingsFile&) {});
  EXPECT_EQ(after, "[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=a,b,c\r\nSectors_2=---Unknown---,,\r\n");

  SettingsFile settings;
  settings.Open(File());
  EXPECT_EQ(settings.Read("__Dont_Touch_Me__", "Sectors"), "2");
  EXPECT_EQ(settings.Read("__Dont_Touch_Me__", "Sectors_2").rfind("---Unknown---", 0), 0u);
  EXPECT_EQ(settings.Close(), 0);
}

// How entries that are not three comma-separated fields come back: the text
// after a third comma is dropped, missing fields are empty, a field keeps
// at most 100 characters.
TEST_F(SettingsFileTest, MalformedBookkeepingEntriesAreSplitIntoThreeFields) {
  const std::string longField(130, 'L');
  struct Case {
    std::string stored;
    std::string writtenBack;
  } cases[] = {
      {"a,b,c,d", "a,b,c"},
      {"solo", "solo,,"},
      {"a,b", "a,b,"},
      {",,", ",,"},
      {longField + ",b," + longField, longField.substr(0, 100) + ",b," + longField.substr(0, 100)},
  };
  for (const Case& c : cases) {
    std::string after =
        RunOnFile("[__Dont_Touch_Me__]\r\nSectors=1\r\nSectors_1=" + c.stored + "\r\n", [](SettingsFile&) {});
    EXPECT_EQ(after, "[__Dont_Touch_Me__]\r\nSectors=1\r\nSectors_1=" + c.writtenBack + "\r\n") << c.stored;
  }
}

TEST_F(SettingsFileTest, CountThatIsNoPositiveNumberGivesEmptyList) {
  for (const char* count : {"", "-3", "abc"}) {
    std::string after = RunOnFile(std::string("[__Dont_Touch_Me__]\r\nSectors=") + count + "\r\nSectors_1=a,b,c\r\n",
                                  [](SettingsFile&) {});
    EXPECT_EQ(after, "[__Dont_Touch_Me__]\r\nSectors=0\r\nSectors_1=a,b,c\r\n") << count;
  }
}

// Counts up to 100 are kept as they are; a larger count is corrupt: no
// entry is read and the close leaves the section byte for byte as it was,
// while reads and writes of other keys work as always.
TEST_F(SettingsFileTest, CountAboveTheBoundLeavesTheSectionAsFound) {
  std::string hundred = "[__Dont_Touch_Me__]\r\nSectors=100\r\n";
  for (int i = 1; i <= 100; ++i) hundred += "Sectors_" + std::to_string(i) + "=a" + std::to_string(i) + ",b,c\r\n";
  EXPECT_EQ(RunOnFile(hundred, [](SettingsFile&) {}), hundred);

  for (const char* count : {"101", "100000", "2000000000", "99999999999"}) {
    SCOPED_TRACE(count);
    const std::string before = std::string("[Scanner]\r\nPort=3\r\n[__Dont_Touch_Me__]\r\nSectors=") + count +
                               "\r\nSectors_1=a,b,c\r\n";
    std::string after = RunOnFile(before, [](SettingsFile& s) {
      EXPECT_EQ(s.Read("Scanner", "Port"), "3");
      EXPECT_EQ(s.Read("__Dont_Touch_Me__", "Sectors_2"), "");
    });
    EXPECT_EQ(after, before);
    after = RunOnFile(before, [](SettingsFile& s) { EXPECT_EQ(s.Write("Scanner", "LastError", 6LL), 0); });
    EXPECT_EQ(after, std::string("[Scanner]\r\nPort=3\r\nLastError=6\r\n[__Dont_Touch_Me__]\r\nSectors=") + count +
                         "\r\nSectors_1=a,b,c\r\n");
  }
  // The same manager opened next on a sound file writes its section again.
  SettingsFile settings;
  WriteBytes(File(), "[__Dont_Touch_Me__]\r\nSectors=101\r\n");
  settings.Open(File());
  EXPECT_EQ(settings.Close(), 0);
  WriteBytes(File(), "");
  settings.Open(File());
  EXPECT_EQ(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(File()), "[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(SettingsFileTest, WriteReplacesKeyStoredInSmallLetters) {
  std::string after = RunOnFile("[Scanner]\r\nlasterror=5\r\nPort=1\r\n",
                                [](SettingsFile& s) { EXPECT_EQ(s.Write("Scanner", "LastError", -7LL), 0); });
  EXPECT_EQ(after, "[Scanner]\r\nlasterror=-7\r\nPort=1\r\n[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(SettingsFileTest, NumbersAreWrittenInPlainDecimal) {
  std::string after = RunOnFile("", [](SettingsFile& s) {
    EXPECT_EQ(s.Write("Scanner", "Zero", 0LL), 0);
    EXPECT_EQ(s.Write("Scanner", "Port", 3LL), 0);
    EXPECT_EQ(s.Write("Scanner", "LastError", -1LL), 0);
    EXPECT_EQ(s.Write("Scanner", "Max", static_cast<long long>(kMax)), 0);
    EXPECT_EQ(s.Write("Scanner", "Min", static_cast<long long>(kMin)), 0);
    EXPECT_EQ(s.Write("Scanner", "Text", "CS2000"), 0);
  });
  EXPECT_EQ(after,
            "[Scanner]\r\nZero=0\r\nPort=3\r\nLastError=-1\r\nMax=2147483647\r\nMin=-2147483648\r\nText=CS2000\r\n"
            "[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(SettingsFileTest, ReadGivesStoredTextOrEmpty) {
  WriteBytes(File(), "[Scanner]\r\nDevice=  CS2000 \t\r\nLong=" + std::string(1100, '7') + "\r\nEmpty=\r\n");
  SettingsFile settings;
  settings.Open(File());
  EXPECT_EQ(settings.Read("Scanner", "Device"), "CS2000");
  EXPECT_EQ(settings.Read("scanner", "LONG"), std::string(1023, '7'));
  EXPECT_EQ(settings.Read("Scanner", "Empty"), "");
  EXPECT_EQ(settings.Read("Scanner", "Absent"), "");
  EXPECT_EQ(settings.Write("Scanner", "Window", 1LL), 0);
  EXPECT_EQ(settings.Read("Scanner", "Window"), "1") << "a value written in the run reads back";
  EXPECT_EQ(settings.Close(), 0);
}

// ReadInto keeps the field's value for an absent key and takes the stored
// value, however empty, for a present one.
TEST_F(SettingsFileTest, ReadIntoTakesPresentValuesAndKeepsFieldForAbsentKeys) {
  struct Case {
    const char* content;
    const char* device;  // the 6-character field after ReadInto, trailing blanks dropped
    std::int32_t port;
  } cases[] = {
      {"[Scanner]\r\n", "CS1504", 1},
      {"[Other]\r\nDevice=CS2000\r\nPort=3\r\n", "CS1504", 1},
      {"[Scanner]\r\nDevice=\r\nPort=\r\n", "", 0},
      {"[Scanner]\r\nDevice=cs2000\r\nPort=3\r\n", "cs2000", 3},
      {"[Scanner]\r\nDevice=CS15047\r\nPort= -2\r\n", "CS1504", -2},
      {"[Scanner]\r\nDevice=CS\r\nPort=12abc\r\n", "CS", 12},
      {"[Scanner]\r\nDevice='CS2000'\r\nPort=x\r\n", "CS2000", 0},
  };
  for (const Case& c : cases) {
    WriteBytes(File(), c.content);
    SettingsFile settings;
    settings.Open(File());
    FixedText<6> device = "CS1504";
    std::int32_t port = 1;
    settings.ReadInto("Scanner", "Device", device);
    settings.ReadInto("Scanner", "Port", port);
    EXPECT_EQ(device.ClippedString(), c.device) << c.content;
    EXPECT_EQ(port, c.port) << c.content;
    EXPECT_EQ(settings.Close(), 0);
  }
}

TEST_F(SettingsFileTest, ReadIntoKeepsTheWholeFieldAsDefault) {
  WriteBytes(File(), "[Scanner]\r\n");
  SettingsFile settings;
  settings.Open(File());
  FixedText<8> field = " A B";  // leading and inner blanks are part of the value
  std::int32_t number = kMin;
  settings.ReadInto("Scanner", "Field", field);
  settings.ReadInto("Scanner", "Number", number);
  EXPECT_EQ(field.View(), " A B    ");
  EXPECT_EQ(number, kMin);
  EXPECT_EQ(settings.Close(), 0);
}

// A write the file does not take is reported by Write, and by Close for the
// bookkeeping section.
TEST_F(SettingsFileTest, RefusedWritesReturnTheirCode) {
  const std::string file = folder_.File("no such folder/scan.ini");
  SettingsFile settings;
  settings.Open(file);
  EXPECT_NE(settings.Write("Scanner", "LastError", 6LL), 0);
  EXPECT_NE(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(file), "<missing>");
}

// A write goes into a copy of the file beside it, which then replaces the
// file in one step: the file gets exactly the bytes the store's own Put
// (the Windows profile call) gives it, no side file is left, and a side
// file that a kill left before is replaced, not taken as the settings.
TEST_F(SettingsFileTest, WriteGivesTheBytesOfThePutAndLeavesNoSideFile) {
  const std::string contents[] = {
      "[Scanner]\r\nDevice=CS2000\r\nLastError=22\r\n[Kassa]\r\n; een opmerking\r\nNaam = Kassa 1 \r\n",
      "[Scanner]\nPort=3\n",
      "",
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    const std::string direct = folder_.File("direct.ini");
    WriteBytes(direct, content);
    ASSERT_EQ(SystemProfileStore().Put(direct, "Scanner", "LastError", "-100"), 0);

    WriteBytes(File(), content);
    WriteBytes(SideFileName(File()), "[Scanner]\r\nLastError=99\r\n");  // left by a kill
    SettingsFile settings;
    settings.Open(File());
    EXPECT_EQ(settings.Write("Scanner", "LastError", -100LL), 0);
    EXPECT_EQ(ReadBytes(File()), ReadBytes(direct));
    EXPECT_EQ(ReadBytes(SideFileName(File())), "<missing>");
    EXPECT_EQ(settings.Close(), 0);
    EXPECT_EQ(ReadBytes(SideFileName(File())), "<missing>");
    std::filesystem::remove(direct);
  }
}

// A read-only settings file refuses a write as the profile call refuses
// it, and stays as it was; no side file is left.
TEST_F(SettingsFileTest, ReadOnlyFileRefusesTheWrite) {
  const std::string content = "[Scanner]\r\nLastError=22\r\n";
  WriteBytes(File(), content);
  std::filesystem::permissions(File(), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  SettingsFile settings;
  settings.Open(File());
  EXPECT_NE(settings.Write("Scanner", "LastError", -100LL), 0);
  EXPECT_EQ(ReadBytes(File()), content);
  EXPECT_EQ(ReadBytes(SideFileName(File())), "<missing>");
  static_cast<void>(settings.Close());
  std::filesystem::permissions(File(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// A folder named like the side file refuses every write, the file keeps
// its bytes, and the refusal names the side file so a person can remove it.
// A refusal it had no part in names nothing.
TEST_F(SettingsFileTest, FolderInThePlaceOfTheSideFileRefusesTheWriteAndIsNamed) {
  const std::string content = "[Scanner]\r\nLastError=22\r\n";
  WriteBytes(File(), content);
  std::filesystem::create_directory(SideFileName(File()));
  SettingsFile settings;
  settings.Open(File());
  EXPECT_NE(settings.Write("Scanner", "LastError", -100LL), 0);
  EXPECT_EQ(ReadBytes(File()), content);
  EXPECT_EQ(settings.SideFileInTheWay(), SideFileName(File()));
  std::filesystem::remove(SideFileName(File()));
  EXPECT_EQ(settings.Write("Scanner", "LastError", -100LL), 0);
  EXPECT_EQ(settings.SideFileInTheWay(), "");
  EXPECT_EQ(settings.Close(), 0);

  const std::string elsewhere = folder_.File("no such folder/scan.ini");
  settings.Open(elsewhere);
  EXPECT_NE(settings.Write("Scanner", "LastError", 6LL), 0);
  EXPECT_EQ(settings.SideFileInTheWay(), "");
  static_cast<void>(settings.Close());
}

TEST_F(SettingsFileTest, SeveralThreadsDoNotLoseWrites) {
  SettingsFile settings;
  settings.Open(File());
  auto writer = [&settings](const char* prefix) {
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(settings.Write("Scanner", prefix + std::to_string(i), static_cast<long long>(i)), 0);
  };
  std::thread first(writer, "A");
  std::thread second(writer, "B");
  first.join();
  second.join();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(settings.Read("Scanner", "A" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(settings.Read("Scanner", "B" + std::to_string(i)), std::to_string(i));
  }
  EXPECT_EQ(settings.Close(), 0);
}

// ".\scan.INI" names scan.INI in the current folder; the same file is found
// whatever the letter case of its name.
class CurrentFolderTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_;
};

TEST_F(CurrentFolderTest, RelativeNameMakesFileInCurrentFolder) {
  SettingsFile settings;
  settings.Open(".\\scan.INI");
  EXPECT_EQ(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(folder_.File("scan.INI")), "[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(CurrentFolderTest, NameMatchesFileOfOtherLetterCase) {
  WriteBytes(folder_.File("scan.ini"), "[Scanner]\r\nPort=4\r\n");
  SettingsFile settings;
  settings.Open(".\\SCAN.INI");
  EXPECT_EQ(settings.Read("Scanner", "Port"), "4");
  EXPECT_EQ(settings.Write("Scanner", "LastError", 2LL), 0);
  EXPECT_EQ(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(folder_.File("scan.ini")),
            "[Scanner]\r\nPort=4\r\nLastError=2\r\n[__Dont_Touch_Me__]\r\nSectors=0\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1)
      << "no second file beside scan.ini";
}

#ifdef _WIN32

// The empty name goes to the system's own initialisation file through
// GetProfileStringA and WriteProfileStringA.
TEST(SystemSettingsFile, EmptyNameUsesSystemFile) {
  const std::string section = "CollectSettingsTest" + std::to_string(GetCurrentProcessId());
  char before[64] = {};
  GetProfileStringA("__Dont_Touch_Me__", "Sectors", "0", before, sizeof before);

  SettingsFile settings;
  settings.Open("");
  EXPECT_EQ(settings.Write(section, "Value", 42LL), 0);
  EXPECT_EQ(settings.Read(section, "Value"), "42");
  EXPECT_EQ(settings.Close(), 0);

  char direct[64] = {};
  GetProfileStringA(section.c_str(), "Value", "", direct, sizeof direct);
  EXPECT_STREQ(direct, "42");
  char after[64] = {};
  GetProfileStringA("__Dont_Touch_Me__", "Sectors", "", after, sizeof after);
  EXPECT_EQ(SettingsNumber(after), SettingsNumber(before)) << "Close writes the count back";
  WriteProfileStringA(section.c_str(), nullptr, nullptr);
}

#else

// The empty name is COLLECT_WIN_INI when set, else win.ini in the
// "collectors" folder of the user's configuration folder.
class SystemSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Remember("COLLECT_WIN_INI", &winIni_);
    Remember("XDG_CONFIG_HOME", &configHome_);
  }
  void TearDown() override {
    Restore("COLLECT_WIN_INI", winIni_);
    Restore("XDG_CONFIG_HOME", configHome_);
  }

  static void Remember(const char* name, std::optional<std::string>* value) {
    const char* current = std::getenv(name);
    if (current) *value = current;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  TempFolder folder_;
  std::optional<std::string> winIni_;
  std::optional<std::string> configHome_;
};

TEST_F(SystemSettingsFile, EmptyNameUsesFileNamedByEnvironment) {
  const std::string file = folder_.File("win.ini");
  setenv("COLLECT_WIN_INI", file.c_str(), 1);
  WriteBytes(file, "[windows]\r\nload=\r\n");
  SettingsFile settings;
  settings.Open("");
  EXPECT_EQ(settings.Write("Scanner", "Port", 5LL), 0);
  EXPECT_EQ(settings.Read("Scanner", "Port"), "5");
  EXPECT_EQ(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(file), "[windows]\r\nload=\r\n[Scanner]\r\nPort=5\r\n[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(SystemSettingsFile, EmptyNameDefaultsToUserConfigurationFolder) {
  unsetenv("COLLECT_WIN_INI");
  setenv("XDG_CONFIG_HOME", folder_.Path().string().c_str(), 1);
  SettingsFile settings;
  settings.Open("");
  EXPECT_EQ(settings.Close(), 0);
  EXPECT_EQ(ReadBytes(folder_.File("collectors/win.ini")), "[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

#endif

TEST(SettingsNumber, ConvertsLikeTheProgramsExpect) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},         {"0", 0},         {"42", 42},       {"  42", 42},    {"\t7", 7},
      {"+5", 5},       {"-7", -7},       {"-", 0},         {"abc", 0},      {"12abc", 12},
      {"1.5", 1},      {"3 4", 3},       {"- 3", 0},       {"007", 7},      {"2147483647", kMax},
      {"2147483648", kMax},              {"99999999999999999999", kMax},    {"-2147483648", kMin},
      {"-2147483649", kMin},             {"-99999999999999999999", kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
