// TextFile: the bytes each Add puts on disk, the write buffer, sharing with
// other openers, name resolution and the thread's error codes and texts.
// Real-file tests run on the back end of the platform (POSIX natively,
// Win32 under Wine); fault tests use FakeOsFile.
#include "textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "fake_osfile.h"
#include "fixedtext.h"
#include "tempfolder.h"
#ifndef _WIN32
#include <errno.h>

#include "posix/oserror_posix.h"
#endif

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so each "\r\n" arrives unchanged; a file that cannot be
// opened reads as an empty string.
std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode and truncation give the file exactly these bytes, with no newline translation on
// Windows.
void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A full 32-character record, different for every n.
std::string FullRecord(int n) {
  // The last character is '#', never a space, so trimming leaves a full record 32 characters wide.
  // For example, n = 1 gives "ARTICLE-1" plus 23 '#'.
  std::string text = "ARTICLE-" + std::to_string(n);
  return text + std::string(32 - text.size(), '#');
}

// The file after the first `count` full records.
std::string FullLines(int count) {
  // Each full record adds 34 bytes (32 plus CRLF), so FullLines(30) is 1020 bytes.
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += FullRecord(n) + "\r\n";
  return bytes;
}

// Every TextFile operation returns the code it leaves in the thread's error
// state; the checks after it read either.
void SameAsErrorState(int returned) { EXPECT_EQ(returned, ErrorCode()) << "the returned code"; }

// Checks the code and its text together, because the tests expect both to be set by the same call.
void ExpectError(int code, const std::string& text) {
  EXPECT_EQ(ErrorCode(), code);
  EXPECT_EQ(ErrorText(), text);
}

// Each test works in a fresh folder under the system's temp folder, which
// is also the current folder while the test runs; both go away afterwards.
class RealFileTest : public ::testing::Test {
 protected:
  // Switches into the temp folder so that relative names such as "OUT.TXT" resolve there. The
  // previous folder is saved so TearDown can return to it.
  void SetUp() override {
    previousFolder_ = fs::current_path();
    fs::current_path(folder_.Path());
  }

  // Runs before folder_ is destroyed, so the folder is no longer the current one when it is
  // removed.
  void TearDown() override { fs::current_path(previousFolder_); }

  TempFolder folder_;
  // Tests assign to this between calls to point file_, or other instances built with the same
  // lambda, at another name.
  std::string name_ = "OUT.TXT";  // the name variable the instances read
  // The lambda reads name_ through this at each call rather than copying it, so later assignments
  // to name_ take effect. Width 32 matches FullRecord.
  TextFile file_{[this] { return name_; }, 32};

 private:
  // Restored in TearDown.
  fs::path previousFolder_;
};

}  // namespace

// Each case calls Create again, which empties the file, so the read-back holds only that case's
// single line.
TEST_F(RealFileTest, EachLineIsTheClippedRecordAndCrLf) {
  // In the "tab and zero byte kept" case, the explicit lengths keep the embedded zero byte. The
  // trailing tab survives, which shows that only spaces are trimmed.
  struct Case {
    const char* what;
    std::string record;
    std::string line;
  } cases[] = {
      {"spaces only", "", "\r\n"},
      {"trailing spaces go", "ABC", "ABC\r\n"},
      {"full record", FullRecord(1), FullRecord(1) + "\r\n"},
      {"leading spaces stay", "  X", "  X\r\n"},
      {"tab and zero byte kept", std::string("A\tB\0C\t", 6), std::string("A\tB\0C\t\r\n", 8)},
      {"other bytes as they are", "\xE9\x7F\x01", "\xE9\x7F\x01\r\n"},
  };
  // SCOPED_TRACE labels any failure with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixedText<32> regel(c.record);
    SameAsErrorState(file_.Create());
    SameAsErrorState(file_.Open());
    SameAsErrorState(file_.Add(regel.View()));
    ExpectError(0, "");
    SameAsErrorState(file_.Close());
    ExpectError(0, "");
    EXPECT_EQ(ReadFileBytes("OUT.TXT"), c.line);
  }
}

// Expected size: 32 + 2 for the full record, 2 for the all-blank record, and 3 + 2 for "ABC" with
// its 29 trailing blanks dropped.
TEST_F(RealFileTest, FullRecordGivesThirtyFourBytesAndLinesKeepTheirOrder) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Add(FullRecord(1)));
  SameAsErrorState(file_.Add(std::string(32, ' ')));
  SameAsErrorState(file_.Add("ABC" + std::string(29, ' ')));
  SameAsErrorState(file_.Close());
  std::string expected = FullRecord(1) + "\r\n" + "\r\n" + "ABC\r\n";
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), expected);
  EXPECT_EQ(fs::file_size("OUT.TXT"), 34u + 2u + 5u);
}

// The record is 40 characters, so cutting at width 32 leaves exactly FullRecord(1).
TEST_F(RealFileTest, RecordLongerThanTheWidthIsCutAtTheWidth) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Add(FullRecord(1) + "OVERFLOW"));
  SameAsErrorState(file_.Close());
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), FullRecord(1) + "\r\n");
}

// No Create here: Open keeps the existing bytes and adds new lines after them.
TEST_F(RealFileTest, OpenAppendsBehindWhatTheFileHolds) {
  WriteFileBytes("OUT.TXT", "OLD\r\n");
  SameAsErrorState(file_.Open());
  ExpectError(0, "");
  SameAsErrorState(file_.Add("NEW"));
  SameAsErrorState(file_.Close());
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "OLD\r\nNEW\r\n");
}

// After a failed Open the instance stays closed, so both Add and Close report 37. Open does not
// create the missing file.
TEST_F(RealFileTest, OpenOfMissingFileFailsAndMakesNoFile) {
  SameAsErrorState(file_.Open());
  ExpectError(2, "File Not Found");
  EXPECT_FALSE(file_.IsOpen());
  SameAsErrorState(file_.Add("LOST"));
  ExpectError(37, "File Not Open");
  SameAsErrorState(file_.Close());
  ExpectError(37, "File Not Open");
  EXPECT_FALSE(fs::exists("OUT.TXT"));
}

// Both Create and Open report 3 when a folder in the name is missing, and neither creates that
// folder.
TEST_F(RealFileTest, MissingFolderIsPathNotFound) {
  name_ = "NOFOLDER/OUT.TXT";
  SameAsErrorState(file_.Create());
  ExpectError(3, "Path Not Found");
  SameAsErrorState(file_.Open());
  ExpectError(3, "Path Not Found");
  EXPECT_FALSE(fs::exists("NOFOLDER"));
#ifdef _WIN32
  // Runs only on Windows, where a network path that is not there is expected to give the same code
  // 3.
  name_ = "\\\\NOSUCHSERVER\\NOSHARE\\OUT.TXT";  // a network share that is not there
  SameAsErrorState(file_.Open());
  ExpectError(3, "Path Not Found");
#endif
}

// Create truncates the file but does not open it, so the Close that follows has nothing to close
// and reports 37.
TEST_F(RealFileTest, CreateEmptiesTheFileAndLeavesTheInstanceClosed) {
  WriteFileBytes("OUT.TXT", "OLD CONTENT\r\n");
  SameAsErrorState(file_.Create());
  ExpectError(0, "");
  EXPECT_EQ(fs::file_size("OUT.TXT"), 0u);
  EXPECT_FALSE(file_.IsOpen());
  SameAsErrorState(file_.Close());
  ExpectError(37, "File Not Open");
}

// The file exists but is empty: with no lines added, Close writes nothing.
TEST_F(RealFileTest, CreateOpenCloseWithoutLinesLeavesAnEmptyFile) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Close());
  ExpectError(0, "");
  ASSERT_TRUE(fs::exists("OUT.TXT"));
  EXPECT_EQ(fs::file_size("OUT.TXT"), 0u);
}

// Add between Create and Open is refused, and the file created by Create stays at 0 bytes.
TEST_F(RealFileTest, AddBeforeOpenWritesNothing) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Add("LOST"));
  ExpectError(37, "File Not Open");
  EXPECT_EQ(fs::file_size("OUT.TXT"), 0u);
}

// A second Create or Open on an open instance fails with 52 but changes nothing. The instance
// stays open, the file is not truncated, and the buffered "KEPT" still reaches the disk.
TEST_F(RealFileTest, CreateAndOpenOnAnOpenInstanceFailWith52) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Add("KEPT"));
  SameAsErrorState(file_.Create());
  ExpectError(52, "File Already Open");
  SameAsErrorState(file_.Open());
  ExpectError(52, "File Already Open");
  EXPECT_TRUE(file_.IsOpen());
  SameAsErrorState(file_.Add("MORE"));
  SameAsErrorState(file_.Close());
  ExpectError(0, "");
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "KEPT\r\nMORE\r\n");
}

// The 31st line (34 bytes) no longer fits behind 1020 buffered bytes, so the first 30 lines are
// written out before the new line is buffered. Close writes out the last line.
TEST_F(RealFileTest, LinesReachTheDiskOnlyWhenTheBufferIsFullOrAtClose) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  for (int n = 1; n <= 30; ++n) SameAsErrorState(file_.Add(FullRecord(n)));
  // 1020 bytes fit in the 1024-byte buffer: a reader sees an empty file.
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "");
  SameAsErrorState(file_.Add(FullRecord(31)));
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), FullLines(30));
  SameAsErrorState(file_.Close());
  ExpectError(0, "");
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), FullLines(31));
}

// FIRST is written out by the first Close; SECOND stays buffered on the reopened instance, which
// keeps the file open.
TEST_F(RealFileTest, WhileOpenOthersMayReadButNotWrite) {
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Add("FIRST"));
  SameAsErrorState(file_.Close());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Add("SECOND"));

  // A second instance with the same name: while file_ is open, its Open and Create get 5, yet a
  // plain reader can still open the file.
  TextFile other([this] { return name_; }, 32);
  SameAsErrorState(other.Open());
  ExpectError(5, "Access Denied");
  EXPECT_FALSE(other.IsOpen());
  SameAsErrorState(other.Create());
  ExpectError(5, "Access Denied");
  std::ifstream reader("OUT.TXT", std::ios::binary);
  EXPECT_TRUE(reader.is_open());
  // The reader sees only FIRST, because SECOND is still in file_'s buffer.
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "FIRST\r\n");
  reader.close();

  SameAsErrorState(file_.Close());
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "FIRST\r\nSECOND\r\n");
  // Once file_ has closed, the file is free for another writer.
  SameAsErrorState(other.Open());
  ExpectError(0, "");
  SameAsErrorState(other.Close());
}

// Trailing spaces are cut from the name, but leading spaces stay. Comparing the folder listing
// with the expected set also shows that no file kept the untrimmed name.
TEST_F(RealFileTest, NameIsReadAtEachCallWithoutItsTrailingSpaces) {
  struct Case {
    std::string name;
    std::string madeFile;
  } cases[] = {
      {"TRAIL.TXT     ", "TRAIL.TXT"},
      {" LEAD.TXT", " LEAD.TXT"},
      {"NOEXT", "NOEXT"},
  };
  // Collects the file names each case is expected to leave in the folder.
  std::set<std::string> expected;
  for (const Case& c : cases) {
    name_ = c.name;
    SameAsErrorState(file_.Create());
    ExpectError(0, "");
    SameAsErrorState(file_.Open());
    ExpectError(0, "");
    SameAsErrorState(file_.Close());
    expected.insert(c.madeFile);
  }
  std::set<std::string> made;
  // Lists every entry in the test folder, so an extra or wrongly named file makes the sets differ.
  for (const auto& entry : fs::directory_iterator(folder_.Path())) made.insert(entry.path().filename().string());
  EXPECT_EQ(made, expected);
}

// The first Create makes an empty OUT.TXT in the top folder. After changing folder, the same
// relative name resolves inside SUB.
TEST_F(RealFileTest, RelativeNameFollowsTheCurrentFolderOfTheMoment) {
  fs::create_directory("SUB");
  SameAsErrorState(file_.Create());
  fs::current_path("SUB");
  SameAsErrorState(file_.Create());
  SameAsErrorState(file_.Open());
  SameAsErrorState(file_.Add("IN SUB"));
  SameAsErrorState(file_.Close());
  fs::current_path(folder_.Path());
  EXPECT_EQ(ReadFileBytes("SUB/OUT.TXT"), "IN SUB\r\n");
  // The top-level file stays empty: nothing written after the folder change reaches it.
  EXPECT_EQ(fs::file_size("OUT.TXT"), 0u);
}

// The limit is on the full path. For example, a test folder path of 40 characters gives
// folderLength 41, and a name of 219 'P' makes a full path of 260, which is refused.
TEST_F(RealFileTest, OverlongOrUnusableNamesAreInvalidFilenames) {
  // Length of the full path of a name in the test folder.
  std::size_t folderLength = fs::current_path().string().size() + 1;
  // Guarantees the names below have positive lengths, for example 200 - folderLength in the
  // trailing-spaces case.
  ASSERT_LT(folderLength, 200u);
  struct Case {
    const char* what;
    std::string name;
    int code;
  } cases[] = {
      {"name of 260", std::string(260, 'N'), 45},
      {"full path of 260", std::string(260 - folderLength, 'P'), 45},
      {"full path of 259", std::string(259 - folderLength, 'Q'), 0},
      {"trailing spaces do not count", std::string(200 - folderLength, 'R') + std::string(100, ' '), 0},
      {"empty name", "", 45},
#ifdef _WIN32
      {"character Windows refuses", "A|B.TXT", 45},
      // What a name outside the ANSI code page turns into: never another file.
      {"question mark", "?MEGA.TXT", 45},
      {"star", "A*.TXT", 45},
      {"long-path prefix is no wildcard", "\\\\?\\" + fs::current_path().string() + "\\PREFIXED.TXT", 0},
#endif
  };
  // Create and Open must both return and set the same code for each name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    name_ = c.name;
    EXPECT_EQ(file_.Create(), c.code);
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(file_.Open(), c.code);
    EXPECT_EQ(ErrorCode(), c.code);
    // The text is checked only for 45, where the tests expect "Invalid Filename".
    if (c.code == 45) {
      EXPECT_EQ(ErrorText(), "Invalid Filename");
    }
    // For the 0 cases this closes the file Open left open; for refused names there is nothing to
    // close.
    SameAsErrorState(file_.Close());
  }
}

// The instance is not closed before its scope ends; its destruction alone writes out the line and
// closes the file.
TEST_F(RealFileTest, EndOfInstanceWritesOutAndClosesTheFile) {
  {
    TextFile scoped([this] { return name_; }, 32);
    SameAsErrorState(scoped.Create());
    SameAsErrorState(scoped.Open());
    SameAsErrorState(scoped.Add("LAST LINE"));
  }
  ExpectError(0, "");
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "LAST LINE\r\n");
  // Would get 5 if the ended instance still held the file open for writing, as in the sharing
  // test.
  SameAsErrorState(file_.Open());  // the handle was released: a new writer gets in
  ExpectError(0, "");
  SameAsErrorState(file_.Close());
}

#ifndef _WIN32
// The device that is always full: the OS's disk-full code reaches the
// caller of Close, not "Access Denied".
TEST(PosixBackEnd, FullDeviceIsDiskFull) {
  // Open succeeds and "LINE" only goes into the buffer, so the failure shows up at Close, when the
  // buffer is written out.
  TextFile full([] { return std::string("/dev/full"); }, 32);
  SameAsErrorState(full.Open());
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  SameAsErrorState(full.Add("LINE"));
  ExpectError(0, "");
  SameAsErrorState(full.Close());
  ExpectError(112, "Disk Full");
}

// FileErrorFromErrno maps errno values to Windows codes. For example, EAGAIN becomes 5 like
// EACCES, and ENAMETOOLONG becomes 45.
TEST(PosixBackEnd, ErrnoValuesBecomeTheWindowsCodesOfTheSameCondition) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {ENOSPC, 112}, {EDQUOT, 1295}, {EROFS, 19}, {EBUSY, 170}, {EACCES, 5}, {EAGAIN, 5},
      {EMFILE, 4},   {ENAMETOOLONG, 45}, {ENOTDIR, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorFromErrno(c.err, "", false), c.code) << "errno " << c.err;
}
#endif

// Codes 39 and 112 share the text "Disk Full". Any code not in the table, negatives included, gets
// the generic text followed by " : " and the number.
TEST(TextFileErrorText, TableAndFallback) {
  struct Case {
    int code;
    std::string text;
  } cases[] = {
      {2, "File Not Found"},
      {3, "Path Not Found"},
      {4, "Too Many Open Files"},
      {5, "Access Denied"},
      {37, "File Not Open"},
      {45, "Invalid Filename"},
      {52, "File Already Open"},
      {81, "Unknown Error Posted"},
      {19, "Write Protected"},
      {39, "Disk Full"},
      {112, "Disk Full"},
      {170, "Resource Busy"},
      {1295, "Disk Quota Exceeded"},
      {9999, "Unknown Error Posted : 9999"},
      {-7, "Unknown Error Posted : -7"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorTextFor(c.code), c.text) << "code " << c.code;
}

// The error state is per thread: the worker starts at 0 with empty text, and its own 37 leaves the
// main thread's 2 untouched.
TEST(TextFileErrorState, EachThreadHasItsOwn) {
  FakeOsFile os;
  TextFile mainFile([] { return std::string("MISSING.TXT"); }, 32, os);
  SameAsErrorState(mainFile.Open());
  ASSERT_EQ(ErrorCode(), 2);

  int codeBefore = -1, codeAfter = -1;
  std::string textBefore = "unset", textAfter;
  // The worker's instance is never opened, so its Add sets 37 in the worker's state only.
  std::thread worker([&] {
    codeBefore = ErrorCode();
    textBefore = ErrorText();
    TextFile own([] { return std::string("OTHER.TXT"); }, 32, os);
    SameAsErrorState(own.Add("X"));
    codeAfter = ErrorCode();
    textAfter = ErrorText();
  });
  worker.join();

  EXPECT_EQ(codeBefore, 0);
  EXPECT_EQ(textBefore, "");
  EXPECT_EQ(codeAfter, 37);
  EXPECT_EQ(textAfter, "File Not Open");
  // After join the main thread still sees its own earlier failure.
  ExpectError(2, "File Not Found");
}

namespace {

// An instance of width 32 on an in-memory file "OUT.TXT", created and open.
class FakeFileTest : public ::testing::Test {
 protected:
  // An ASSERT failure here stops the test before its body runs.
  void SetUp() override {
    SameAsErrorState(file_.Create());
    SameAsErrorState(file_.Open());
    ASSERT_EQ(ErrorCode(), 0);
  }

  // An ASSERT inside this helper returns only from the helper, so the calling test goes on and
  // reports its own failures.
  void AddFullLines(int from, int to) {
    for (int n = from; n <= to; ++n) {
      SameAsErrorState(file_.Add(FullRecord(n)));
      ASSERT_EQ(ErrorCode(), 0) << "line " << n;
    }
  }

  std::string Disk() const { return os_.Contents("OUT.TXT"); }

  // Declared before file_, so it is built before and destroyed after file_, whose end closes
  // through it.
  FakeOsFile os_;
  TextFile file_{[] { return std::string("OUT.TXT"); }, 32, os_};
};

}  // namespace

TEST_F(FakeFileTest, BufferFilledToItsLastByteWaitsForTheNextLine) {
  std::string record(30, 'F');  // 32 bytes a line: 32 lines make 1024
  for (int n = 1; n <= 32; ++n) SameAsErrorState(file_.Add(record));
  EXPECT_EQ(os_.WriteCalls(), 0);
  SameAsErrorState(file_.Add(record));
  EXPECT_EQ(os_.WriteCalls(), 1);
  EXPECT_EQ(Disk().size(), 1024u);
}

TEST_F(FakeFileTest, FailedWriteOutRefusesOnlyTheNewLineAndIsRetried) {
  AddFullLines(1, 30);
  os_.FailWrite(1, 112);
  SameAsErrorState(file_.Add(FullRecord(31)));
  ExpectError(112, "Disk Full");
  EXPECT_EQ(Disk(), "");
  SameAsErrorState(file_.Add(FullRecord(31)));  // the caller was told and tries again
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(30));
  SameAsErrorState(file_.Close());
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(31));
  // Three writes: the failed one, the write-out on the retry, and the one at Close.
  EXPECT_EQ(os_.WriteCalls(), 3);
}

// A short write goes on with the rest at once; when the rest is refused,
// the OS's own code is what the caller hears.
TEST_F(FakeFileTest, ShortWriteGoesOnWithTheRest) {
  // The first write stores only 100 of the 1020 bytes, and a second write with the rest follows
  // within the same Add.
  AddFullLines(1, 30);
  os_.ShortWrite(1, 100);
  SameAsErrorState(file_.Add(FullRecord(31)));
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(30));
  EXPECT_EQ(os_.WriteCalls(), 2);

  // A write that stores nothing and gives no OS code is reported as 5 by Close.
  os_.ShortWrite(1, 0);  // a write that stops without a code
  SameAsErrorState(file_.Close());
  ExpectError(5, "Access Denied");
  EXPECT_EQ(Disk(), FullLines(30));
}

// The write that follows the short one fails, so the disk keeps 100 bytes. The next write-out
// starts again at the same offset, so the final file has no duplicated bytes.
TEST_F(FakeFileTest, ShortWriteIsRewrittenAtTheSameOffset) {
  AddFullLines(1, 30);
  os_.ShortWrite(1, 100);
  os_.FailWrite(2, 112);
  SameAsErrorState(file_.Add(FullRecord(31)));
  ExpectError(112, "Disk Full");
  EXPECT_EQ(Disk(), FullLines(30).substr(0, 100));
  AddFullLines(31, 40);
  SameAsErrorState(file_.Close());
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(40));
}

// Each case rebuilds the file with Create and Open. Whatever fails, Close releases the handle, and
// a second Close reports 37.
TEST_F(FakeFileTest, CloseReportsWhatKeptTheDataFromTheDisk) {
  struct Case {
    const char* what;
    void (*fault)(FakeOsFile&);
    int code;
    std::string disk;
  } cases[] = {
      {"final write-out fails", [](FakeOsFile& os) { os.FailWrite(1, 112); }, 112, ""},
      {"final write-out is short", [](FakeOsFile& os) { os.ShortWrite(1, 3); os.FailWrite(2, 112); }, 112, ""},
      {"final write-out stops without a code", [](FakeOsFile& os) { os.ShortWrite(1, 0); }, 5, ""},
      {"flush fails", [](FakeOsFile& os) { os.FailFlush(112); }, 112, "ONE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SameAsErrorState(file_.Create());
    SameAsErrorState(file_.Open());
    SameAsErrorState(file_.Add("ONE"));
    c.fault(os_);
    SameAsErrorState(file_.Close());
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(ErrorText(), ErrorTextFor(c.code));
    EXPECT_FALSE(file_.IsOpen());
    EXPECT_EQ(os_.OpenHandles(), 0);
    EXPECT_EQ(Disk(), c.disk);
    SameAsErrorState(file_.Close());
    ExpectError(37, "File Not Open");
  }
}

TEST_F(FakeFileTest, ShortFinalWriteOutLeavesOnlyWholeLines) {
  AddFullLines(1, 40);  // lines 1 to 30 were written out when line 31 came
  ASSERT_EQ(Disk(), FullLines(30));
  os_.ShortWrite(1, 50);
  os_.FailWrite(2, 112);
  SameAsErrorState(file_.Close());
  ExpectError(112, "Disk Full");
  EXPECT_EQ(Disk(), FullLines(30));
}

// The count a caller needs to say how many lines a failed close lost.
TEST_F(FakeFileTest, BufferedLinesAreTheLinesNotYetWrittenOut) {
  EXPECT_EQ(file_.BufferedLines(), 0u);
  AddFullLines(1, 30);
  EXPECT_EQ(file_.BufferedLines(), 30u);
  os_.FailWrite(1, 112);
  SameAsErrorState(file_.Add(FullRecord(31)));  // refused: not counted, the 30 stay
  EXPECT_EQ(file_.BufferedLines(), 30u);
  AddFullLines(31, 35);  // lines 1 to 30 written out when 31 came again
  ASSERT_EQ(Disk(), FullLines(30));
  EXPECT_EQ(file_.BufferedLines(), 5u);
  os_.FailEveryWrite(112);
  SameAsErrorState(file_.Close());
  ExpectError(112, "Disk Full");
  // The 5 lines still counted before the failed Close are exactly the ones missing from the disk;
  // after Close the count is 0.
  EXPECT_EQ(Disk(), FullLines(30));  // exactly the 5 counted are missing
  EXPECT_EQ(file_.BufferedLines(), 0u);
  os_.ClearFaults();
  SameAsErrorState(file_.Open());
  EXPECT_EQ(file_.BufferedLines(), 0u);
}

// A failed WriteOut keeps the lines for the next try. When the buffer is empty, no write is made,
// so only the failed and the successful write are counted.
TEST_F(FakeFileTest, WriteOutPutsTheBufferedLinesOnDiskNow) {
  AddFullLines(1, 3);
  EXPECT_EQ(Disk(), "");
  os_.FailWrite(1, 112);
  SameAsErrorState(file_.WriteOut());
  ExpectError(112, "Disk Full");
  EXPECT_EQ(file_.BufferedLines(), 3u);  // kept for the next try
  SameAsErrorState(file_.WriteOut());
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(3));
  EXPECT_EQ(file_.BufferedLines(), 0u);
  SameAsErrorState(file_.WriteOut());  // nothing buffered: no write at all
  EXPECT_EQ(os_.WriteCalls(), 2);
  AddFullLines(4, 5);
  SameAsErrorState(file_.Close());
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(5));
  SameAsErrorState(file_.WriteOut());
  ExpectError(37, "File Not Open");
}

// Flush is a write-out followed by the OS's flush; a refused write-out
// keeps the lines and asks for no flush of a file that lacks them.
TEST_F(FakeFileTest, FlushWritesOutThenPutsTheFileOnDisk) {
  AddFullLines(1, 3);
  os_.FailWrite(1, 112);
  SameAsErrorState(file_.Flush());
  ExpectError(112, "Disk Full");
  EXPECT_EQ(file_.BufferedLines(), 3u);
  EXPECT_EQ(os_.FlushCalls(), 0);
  SameAsErrorState(file_.Flush());
  ExpectError(0, "");
  EXPECT_EQ(Disk(), FullLines(3));
  EXPECT_EQ(file_.BufferedLines(), 0u);
  EXPECT_EQ(os_.FlushCalls(), 1);
  AddFullLines(4, 4);
  os_.FailFlush(5);
  SameAsErrorState(file_.Flush());
  ExpectError(5, "Access Denied");
  EXPECT_EQ(Disk(), FullLines(4));  // written, only the flush refused
  EXPECT_EQ(os_.FlushCalls(), 2);
  SameAsErrorState(file_.Close());
  SameAsErrorState(file_.Flush());
  ExpectError(37, "File Not Open");
}

TEST_F(FakeFileTest, FullDiskIsReportedAtEveryAddAndAtClose) {
  os_.FailEveryWrite(112);
  AddFullLines(1, 30);  // still in the buffer
  SameAsErrorState(file_.Add(FullRecord(31)));
  ExpectError(112, "Disk Full");
  SameAsErrorState(file_.Close());
  ExpectError(112, "Disk Full");
  EXPECT_EQ(os_.OpenHandles(), 0);
  EXPECT_EQ(Disk(), "");
}

// Two handles: the instance opened in SetUp plus this one. Its end writes out, flushes once and
// releases only its own handle.
TEST_F(FakeFileTest, EndOfAnOpenInstanceClosesItAsCloseWould) {
  {
    TextFile scoped([] { return std::string("SCOPED.TXT"); }, 32, os_);
    SameAsErrorState(scoped.Create());
    SameAsErrorState(scoped.Open());
    SameAsErrorState(scoped.Add("KEPT"));
    ASSERT_EQ(os_.OpenHandles(), 2);
  }
  EXPECT_EQ(os_.Contents("SCOPED.TXT"), "KEPT\r\n");
  EXPECT_EQ(os_.OpenHandles(), 1);
  EXPECT_EQ(os_.FlushCalls(), 1);

  // A closed instance ending leaves the thread's error state alone.
  SameAsErrorState(file_.Close());
  { TextFile closed([] { return std::string("MISSING.TXT"); }, 32, os_); SameAsErrorState(closed.Open()); }
  ExpectError(2, "File Not Found");
}

// Closing first puts "BUFFERED" on the fake disk, so each case can show that a failed Create does
// not empty the file.
TEST_F(FakeFileTest, FailuresOfCreateAndOpenPassTheirCodesOnAndChangeNothing) {
  SameAsErrorState(file_.Add("BUFFERED"));
  SameAsErrorState(file_.Close());
  struct Case {
    const char* what;
    void (*fault)(FakeOsFile&);
    bool create;
    int code;
    std::string text;
  } cases[] = {
      {"open: other OS code", [](FakeOsFile& os) { os.FailOpen(1234); }, false, 1234, "Unknown Error Posted : 1234"},
      {"create: no handles left", [](FakeOsFile& os) { os.FailCreate(4); }, true, 4, "Too Many Open Files"},
      {"open: held elsewhere", [](FakeOsFile& os) { os.HoldByOtherProgram("OUT.TXT"); }, false, 5, "Access Denied"},
      {"create: held elsewhere", [](FakeOsFile& os) { os.HoldByOtherProgram("OUT.TXT"); }, true, 5,
       "Access Denied"},
  };
  // Each fault is injected before the call and cleared afterwards, so the cases do not affect one
  // another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault(os_);
    if (c.create) {
      SameAsErrorState(file_.Create());
    } else {
      SameAsErrorState(file_.Open());
    }
    ExpectError(c.code, c.text);
    EXPECT_FALSE(file_.IsOpen());
    EXPECT_EQ(Disk(), "BUFFERED\r\n");
    os_.ClearFaults();
  }
  // No state is left over from the failures: after the faults are cleared, the same instance opens
  // normally.
  SameAsErrorState(file_.Open());  // a failed Open may be tried again
  ExpectError(0, "");
}
