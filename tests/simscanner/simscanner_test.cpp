// The simulated scanner through its exported C functions: the state file
// format, the record layouts of both models, the buffer limit, injected
// counts, skips and faults, the wrong library, clearing and the trace; the
// state file kept between calls and read again after every edit.
#include "csp_api.h"
#include "simdriver.h"
#include "simfolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using Simscanner = SimFolder;

constexpr char kGuard = '\x7E';

struct Fetched {
  std::int32_t count;
  std::string bytes;  // the record bytes written (without the zero byte after them)
};

// Fetches record `index` of the CS1504 (or CS2000) into a guarded buffer
// with room for 150 bytes, the way scan's buffer is sized. A record that
// fits is followed by one zero byte and nothing else.
Fetched Fetch(bool cs2000, std::int32_t index) {
  constexpr std::int32_t kRoom = 150;
  char buffer[kRoom + 2];
  std::memset(buffer, kGuard, sizeof buffer);
  std::int32_t n = cs2000 ? cspGetBarcode(buffer, index, kRoom) : csp2GetPacket(buffer, index, kRoom);
  if (n <= 0) {  // what it wrote anyway: the bytes before the first guard byte
    const void* guard = std::memchr(buffer, kGuard, sizeof buffer);
    return {n, std::string(buffer, guard ? static_cast<const char*>(guard) - buffer : sizeof buffer)};
  }
  std::size_t length = static_cast<std::size_t>(n < kRoom ? n : kRoom);
  if (n < kRoom) {
    EXPECT_EQ(buffer[length], '\0') << "record " << index << " is followed by a zero byte";
    EXPECT_EQ(buffer[length + 1], kGuard) << "record " << index << ": nothing written after the zero byte";
  }
  return {n, std::string(buffer, length)};
}

std::vector<std::string> AllRecords(bool cs2000) {
  std::vector<std::string> records;
  std::int32_t count = cs2000 ? cspReadData() : csp2ReadData();
  for (std::int32_t i = 0; i < count; ++i) records.push_back(Fetch(cs2000, i).bytes);
  return records;
}

const std::string kTail = "\x08\x1E\x0A\x18";

TEST_F(Simscanner, ParsesRecordsOfTheStateFile) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"barcode keeps its trailing blanks and '#'", "model CS1504\nport 1\nbarcode 12345678  \nbarcode A#B # c\n",
       {"\x01\x16" "12345678  " + kTail, "\x01\x16" "A#B # c" + kTail}},
      {"barcode text starts after exactly one blank", "model CS1504\nport 1\nbarcode   X\nbarcode\n",
       {"\x01\x16  X" + kTail, "\x01\x16" + kTail}},
      {"raw escapes", "model CS1504\nport 1\nraw \\x01\\x02AA5\\x00\\x00\\x00\\x00\nraw a\\\\b\\x7e\\xFF c\n",
       {std::string("\x01\x02" "AA5\0\0\0\0", 9), "a\\b\x7E\xFF c"}},
      {"comments, blank lines, leading blanks, notes after words",
       "# session\n\n   \n  model CS1504   # attached\n\tport 1 # COM1\n  # barcode 999\nbarcode 1\n", {"\x01\x16" "1" + kTail}},
      {"CR before LF dropped, last line without LF",
       "model CS1504\r\nport 1\r\nbarcode 12 \r\nbarcode 34", {"\x01\x16" "12 " + kTail, "\x01\x16" "34" + kTail}},
      {"model line after the barcodes", "barcode 5\nport 1\nmodel CS1504\n", {"\x01\x16" "5" + kTail}},
  };
  for (const Case& c : cases) {
    WriteState(c.text);
    EXPECT_EQ(csp2Init(0), 0) << c.what;
    EXPECT_EQ(AllRecords(false), c.records) << c.what;
  }
  // An empty raw record has the byte count 0: only its ending zero byte is written.
  WriteState("model CS1504\nport 1\nraw\n");
  EXPECT_EQ(csp2ReadData(), 1);
  Fetched empty = Fetch(false, 0);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.bytes, "\0"s);
}

TEST_F(Simscanner, RecordLayoutsOfBothModels) {
  struct Case {
    const char* model;
    const char* barcode;
    std::string record;
  } cases[] = {
      {"CS1504", "8710400011668", "\x01\x16" "8710400011668" + kTail},
      {"CS1504", "", "\x01\x16" + kTail},
      {"CS2000", "8710400011668", "\x16" "8710400011668"},
      {"CS2000", "", "\x16"},
  };
  for (const Case& c : cases) {
    bool cs2000 = std::string(c.model) == "CS2000";
    WriteState(std::string("model ") + c.model + "\nport 1\nbarcode " + c.barcode + "\n");
    Fetched f = Fetch(cs2000, 0);
    EXPECT_EQ(f.bytes, c.record) << c.model << " " << c.barcode;
    EXPECT_EQ(f.count, static_cast<std::int32_t>(c.record.size())) << c.model << " " << c.barcode;
  }
}

TEST_F(Simscanner, NeverWritesPastMaxLength) {
  struct Case {
    std::size_t recordLength;
    std::int32_t maxLength;
    std::size_t written;  // record bytes written
    bool zeroByte;        // a zero byte after them
  } cases[] = {
      {100, 63, 63, false}, {63, 63, 63, false}, {62, 63, 62, true}, {10, 80, 10, true},
      {10, 1, 1, false},    {10, 0, 0, false},   {10, -5, 0, false},
  };
  for (const Case& c : cases) {
    std::string hex;
    for (std::size_t i = 0; i < c.recordLength; ++i) hex += "\\x41";
    WriteState("model CS1504\nport 1\nraw " + hex + "\n");
    char buffer[128];
    std::memset(buffer, kGuard, sizeof buffer);
    std::int32_t n = csp2GetPacket(buffer, 0, c.maxLength);
    std::string what = std::to_string(c.recordLength) + " bytes, maxLength " + std::to_string(c.maxLength);
    EXPECT_EQ(n, static_cast<std::int32_t>(c.recordLength)) << what;
    EXPECT_EQ(std::string(buffer, c.written), std::string(c.written, 'A')) << what;
    std::size_t next = c.written;
    if (c.zeroByte) {
      EXPECT_EQ(buffer[next], '\0') << what;
      ++next;
    }
    for (std::size_t i = next; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], kGuard) << what << ": byte " << i;
  }
  // No buffer at all: the byte count is still answered, nothing is written.
  EXPECT_EQ(csp2GetPacket(nullptr, 0, 63), 10);
}

TEST_F(Simscanner, CountSkipAndIndexesOutOfRange) {
  WriteState("model CS2000\nport 1\nbarcode 111\nbarcode 222\nbarcode 333\ncount 0 200\ncount 2 -3\nskip 1\ncount 7 9\n");
  EXPECT_EQ(cspReadData(), 3);
  Fetched first = Fetch(true, 0);  // the injected count, the record's own bytes
  EXPECT_EQ(first.count, 200);
  char buffer[16];
  std::memset(buffer, kGuard, sizeof buffer);
  EXPECT_EQ(cspGetBarcode(buffer, 0, 8), 200);
  EXPECT_EQ(std::string(buffer, 5), "\x16" "111\0"s);
  for (std::int32_t index : {1, 3, 7, -1}) {  // skipped, beyond the end (with or without a count), negative
    std::memset(buffer, kGuard, sizeof buffer);
    EXPECT_EQ(cspGetBarcode(buffer, index, 16), 0) << "index " << index;
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, kGuard)) << "index " << index;
  }
  std::memset(buffer, kGuard, sizeof buffer);
  EXPECT_EQ(cspGetBarcode(buffer, 2, 16), -3);
  EXPECT_EQ(std::string(buffer, 5), "\x16" "333\0"s);
}

TEST_F(Simscanner, InjectedFaults) {
  WriteState("model CS2000\nport 4\nbarcode 1\nfault read -7\nfault init 5\nfault restore 3\nfault powerdown 1\n");
  EXPECT_EQ(cspInit(2), 5);
  EXPECT_EQ(cspInit(3), 0);
  EXPECT_EQ(cspReadData(), -7);
  EXPECT_EQ(cspRestore(), 3);
  EXPECT_EQ(cspPowerDown(), 1);

  WriteState("model CS1504\nport 1\nfault read 0\nfault restore -2\nbarcode 1\n");
  EXPECT_EQ(csp2ReadData(), 0);
  EXPECT_EQ(csp2Restore(), -2);

  WriteState("model CS2000\nport 1\n");  // no faults: an empty scanner, resets succeed
  EXPECT_EQ(cspInit(5), -1);
  EXPECT_EQ(cspReadData(), 0);
  EXPECT_EQ(cspRestore(), 0);
  EXPECT_EQ(cspPowerDown(), 0);
}

// "delay MS": init and read take that long, as over a real serial line; the
// per-record calls do not wait, unless "delay get MS" says so.
TEST_F(Simscanner, DelayMakesInitAndReadTakeTheirTime) {
  using Clock = std::chrono::steady_clock;
  WriteState("model CS1504\nport 1\ndelay 150\nbarcode 12345678\n");
  const auto elapsed = [](auto call) {
    const Clock::time_point start = Clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  EXPECT_GE(elapsed([] { EXPECT_EQ(csp2Init(0), 0); }), 150);
  EXPECT_GE(elapsed([] { EXPECT_EQ(csp2Init(3), -1); }), 150);
  EXPECT_GE(elapsed([] { EXPECT_EQ(csp2ReadData(), 1); }), 150);
  EXPECT_LT(elapsed([] { EXPECT_EQ(Fetch(false, 0).count, 14); }), 150);

  // "delay get MS": each record's fetch takes its time, init and read do not.
  WriteState("model CS1504\nport 1\ndelay get 150\nbarcode 12345678\n");
  EXPECT_LT(elapsed([] { EXPECT_EQ(csp2ReadData(), 1); }), 150);
  EXPECT_GE(elapsed([] { EXPECT_EQ(Fetch(false, 0).count, 14); }), 150);
}

// "fault clear N": the erase fails with N and the records stay; "fault
// clear 0" erases as usual.
TEST_F(Simscanner, FailingClearKeepsTheRecords) {
  const std::string state = "model CS2000\nport 1\nfault clear -1\nbarcode 8710400011668\n";
  WriteState(state);
  EXPECT_EQ(cspClearBarCodes(), -1);
  EXPECT_EQ(State(), state);
  EXPECT_EQ(cspReadData(), 1);

  WriteState("model CS1504\nport 1\nfault clear 0\nbarcode 8710400011668\n");
  EXPECT_EQ(csp2ClearData(), 0);
  EXPECT_EQ(State(), "model CS1504\nport 1\nfault clear 0\n");
}

// "fault cleared N": the erase erases, and then answers N, as an erase
// whose acknowledgement was lost; the next read finds the scanner empty.
// "fault clear" wins: that erase erases nothing.
TEST_F(Simscanner, ClearThatErasesButReportsFailure) {
  WriteState("model CS1504\nport 1\nfault cleared -7\nbarcode 8710400011668\nbarcode AA3\n");
  EXPECT_EQ(csp2ClearData(), -7);
  EXPECT_EQ(State(), "model CS1504\nport 1\nfault cleared -7\n");
  EXPECT_EQ(csp2ReadData(), 0);

  const std::string both = "model CS2000\nport 1\nfault cleared -7\nfault clear -1\nbarcode 8710400011668\n";
  WriteState(both);
  EXPECT_EQ(cspClearBarCodes(), -1);
  EXPECT_EQ(State(), both);
}

TEST_F(Simscanner, InitAnswersOnlyOnItsPortAndOnlyForItsModel) {
  struct Case {
    std::string text;
    std::int32_t csp2Port;   // port index where csp2Init answers, -100: none
    std::int32_t csp32Port;  // the same for cspInit
  } cases[] = {
      {"model CS1504\nport 3\n", 2, -100},
      {"model CS2000\nport 3\n", -100, 2},
      {"model CS1504\nport 20\n", 19, -100},
      {"model CS1504\nport none\n", -100, -100},
      {"model CS2000\n", -100, -100},  // no port line: no port answers
  };
  for (const Case& c : cases) {
    WriteState(c.text);
    for (std::int32_t index = -1; index <= 20; ++index) {
      EXPECT_EQ(csp2Init(index), index == c.csp2Port ? 0 : -1) << c.text << "csp2Init(" << index << ")";
      EXPECT_EQ(cspInit(index), index == c.csp32Port ? 0 : -1) << c.text << "cspInit(" << index << ")";
    }
  }
}

TEST_F(Simscanner, WrongLibraryDoesNotAnswerAndDoesNotClear) {
  const std::string state = "model CS2000\nport 1\nfault init 5\nbarcode 8710400011668\n";
  WriteState(state);
  EXPECT_EQ(csp2Init(0), 5);
  EXPECT_EQ(csp2ReadData(), -1);
  EXPECT_EQ(Fetch(false, 0).count, 0);
  EXPECT_EQ(Fetch(false, 0).bytes, "");
  EXPECT_EQ(csp2ClearData(), -1);
  EXPECT_EQ(State(), state);
  EXPECT_EQ(cspReadData(), 1);
}

TEST_F(Simscanner, MissingOrMalformedStateFileMeansNoScanner) {
  const char* malformed[] = {
      "port 1\nbarcode 1\n",                        // no model
      "model CS1504\nmodel CS1504\nport 1\n",       // two models
      "model CS1234\nport 1\n",                     // a model no library serves
      "model CS1504 CS2000\nport 1\n",              // extra word
      "model CS1504\nport 1\nbarcodes 1\n",         // unknown directive
      "model CS1504\nport 1\nraw \\q\n",            // unknown escape
      "model CS1504\nport 1\nraw AB\\x4\n",         // escape cut short
      "model CS1504\nport 1\nraw \\xZZ\n",
      "model CS1504\nport 1\nraw AB\\\n",           // lone backslash at the end
      "model CS1504\nport 0\n",
      "model CS1504\nport COM1\n",
      "model CS1504\nport 1\ncount 1\n",
      "model CS1504\nport 1\ncount -1 5\n",
      "model CS1504\nport 1\nskip x\n",
      "model CS1504\nport 1\nfault clear x\n",
      "model CS1504\nport 1\nfault erase 1\n",
      "model CS1504\nport 1\nfault read 99999999999\n",
      "model CS1504\nport 1\nfault read -\n",
      "model CS1504\nport 1\ndelay -1\n",
      "model CS1504\nport 1\ndelay 60001\n",
      "model CS1504\nport 1\ndelay 5 5\n",
      "model CS1504\nport 1\ndelay get\n",
      "model CS1504\nport 1\ndelay get 60001\n",
      "",
  };
  for (const char* text : malformed) {
    WriteState(text);
    for (std::int32_t index = -1; index <= 16; ++index) EXPECT_EQ(csp2Init(index), -1) << text << index;
    EXPECT_EQ(csp2ReadData(), -1) << text;
    EXPECT_EQ(Fetch(false, 0).count, 0) << text;
    EXPECT_EQ(csp2ClearData(), -1) << text;
    EXPECT_EQ(State(), text) << "a state file that cannot be read is never rewritten";
  }
  std::filesystem::remove(StatePath());
  EXPECT_EQ(csp2Init(0), -1);
  EXPECT_EQ(cspInit(0), -1);
  EXPECT_EQ(cspReadData(), -1);
  EXPECT_EQ(Fetch(true, 0).count, 0);
  EXPECT_EQ(cspClearBarCodes(), -1);
  EXPECT_EQ(cspRestore(), 0);
  EXPECT_EQ(cspPowerDown(), 0);
  EXPECT_FALSE(std::filesystem::exists(StatePath()));
}

TEST_F(Simscanner, ClearKeepsEverythingButTheRecords) {
  WriteState(
      "# shop session\r\n"
      "model CS1504\r\n"
      "port 2\r\n"
      "barcode 8710400011668\r\n"
      "  raw \\x01\\x02AA5\\x00\\x00\\x00\\x00\r\n"
      "count 0 200\n"
      "skip 1\n"
      "fault restore 3\n"
      "\n"
      "barcode last without LF");
  EXPECT_EQ(csp2ClearData(), 0);
  EXPECT_EQ(State(), "# shop session\r\nmodel CS1504\r\nport 2\r\nfault restore 3\n\n");
  EXPECT_EQ(csp2Init(1), 0);
  EXPECT_EQ(csp2ReadData(), 0);
  EXPECT_EQ(csp2Restore(), 3);
}

TEST_F(Simscanner, TracesEveryCall) {
  WriteState("model CS1504\nport 3\nbarcode 8710400011668\nskip 1\nbarcode 2\n");
  char buffer[150];
  csp2Init(15);
  csp2Init(2);
  csp2ReadData();
  csp2GetPacket(buffer, 0, 63);
  csp2GetPacket(buffer, 1, 63);
  csp2ClearData();
  csp2Restore();
  cspInit(2);
  cspReadData();
  cspGetBarcode(buffer, 4, 80);
  cspClearBarCodes();
  cspRestore();
  cspPowerDown();
  EXPECT_EQ(Trace(),
            "csp2Init(15) = -1\n"
            "csp2Init(2) = 0\n"
            "csp2ReadData() = 2\n"
            "csp2GetPacket(0, 63) = 19\n"
            "csp2GetPacket(1, 63) = 0\n"
            "csp2ClearData() = 0\n"
            "csp2Restore() = 0\n"
            "cspInit(2) = -1\n"
            "cspReadData() = -1\n"
            "cspGetBarcode(4, 80) = 0\n"
            "cspClearBarCodes() = -1\n"
            "cspRestore() = 0\n"
            "cspPowerDown() = 0\n");
}

TEST_F(Simscanner, TraceWrittenWithoutStateFileAndStateFoundInCurrentFolder) {
  csp2Init(0);
  EXPECT_EQ(Trace(), "csp2Init(0) = -1\n");

  // Without SCANNER_SIM the state file is scanner.sim in the current folder.
  SetEnvironment("SCANNER_SIM", "");
  WriteState("model CS2000\nport 1\nbarcode 1\n");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  std::int32_t init = cspInit(0);
  std::filesystem::current_path(before);
  EXPECT_EQ(init, 0);
}

}  // namespace

namespace {

// The example state file shipped for demonstrations loads as a CS1504 on
// COM1 holding the whole session.
TEST_F(Simscanner, ShippedExampleLoads) {
  WriteState(ReadBytes(SIM_EXAMPLE_STATE));
  EXPECT_EQ(csp2Init(0), 0);
  std::vector<std::string> records = AllRecords(false);
  ASSERT_EQ(records.size(), 22u);
  EXPECT_EQ(records.front(), "\x01\x16" "AA5" + kTail);
  EXPECT_EQ(records[8], "\x01\x16" "INT-00482-SHELF07-BLUE1" + kTail);
}

}  // namespace

namespace {

// The driver keeps the state file it read; these tests work on a SimDriver
// directly, so they can count its reads and parses.
class SimDriverKept : public SimFolder {
 protected:
  void SetUp() override {
    SimFolder::SetUp();
    driver_.UsePaths(SimPaths{StatePath().string(), ""});
  }

  SimDriver driver_{*FindDriverLibrary("CSP2.dll"), SimPaths()};

  // Waits until a file written now is settled: past the time after which
  // the driver trusts an unchanged stamp.
  static void WaitUntilSettled() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }

  std::string Record(std::int32_t index) {
    char buffer[150] = {};
    std::int32_t n = driver_.Get(buffer, index, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
};

std::string StateWith(const std::vector<std::string>& barcodes) {
  std::string text = "model CS1504\nport 1\n";
  for (const std::string& b : barcodes) text += "barcode " + b + "\n";
  return text;
}

TEST_F(SimDriverKept, ReadsAnUnchangedFileOnce) {
  std::vector<std::string> barcodes;
  for (int i = 0; i < 1000; ++i) barcodes.push_back(std::to_string(87100000 + i));
  WriteState(StateWith(barcodes));
  WaitUntilSettled();
  ASSERT_EQ(driver_.Init(0), 0);
  ASSERT_EQ(driver_.Read(), 1000);
  for (std::int32_t i = 0; i < 1000; ++i) ASSERT_EQ(Record(i), "\x01\x16" + barcodes[i] + kTail) << i;
  EXPECT_EQ(driver_.Restore(), 0);
  EXPECT_EQ(driver_.FileReads(), 1);
  EXPECT_EQ(driver_.Parses(), 1);
}

// Writes `bytes` into the file and sets its write time back to what it was,
// to the system's finest unit: the file's stamp then shows the edit only
// through a time no program can set (POSIX: the status change time).
void WriteKeepingWriteTime(const std::filesystem::path& path, const std::string& bytes) {
#ifdef _WIN32
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME before = {};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &before));
  CloseHandle(file);
  WriteBytes(path, bytes);
  file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, share, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &before));
  CloseHandle(file);
#else
  const auto before = std::filesystem::last_write_time(path);
  WriteBytes(path, bytes);
  std::filesystem::last_write_time(path, before);
#endif
}

// Windows keeps no time that a program cannot set: a settled file given
// other bytes of the same size and its old write time back looks unchanged.
#ifdef _WIN32
constexpr bool kOnPosixOnly = false;
#else
constexpr bool kOnPosixOnly = true;
#endif

TEST_F(SimDriverKept, SeesEveryEditAtTheNextCall) {
  // Each edit gets the state file's path.
  using Edit = void (*)(const std::filesystem::path&);
  struct Case {
    const char* what;
    Edit edit;
    std::int32_t records;  // csp2ReadData after the edit (-1: no scanner)
    std::string first;     // the first record's text after the edit
    bool settledToo = true;  // also made once the file has settled
  } cases[] = {
      {"same size, written in place", [](const std::filesystem::path& state) { WriteBytes(state, StateWith({"2222", "3333"})); }, 2,
       "2222"},
      {"same size, a new file renamed over it",
       [](const std::filesystem::path& state) {
         WriteBytes(state.parent_path() / "new.sim", StateWith({"4444", "5555"}));
         std::filesystem::rename(state.parent_path() / "new.sim", state);
       },
       2, "4444"},
      // POSIX: only the status change time shows this edit once the file
      // has settled. Windows: checked right after the write only, where
      // only the reading again of an unsettled file shows it.
      {"same size, the old modification time put back",
       [](const std::filesystem::path& state) { WriteKeepingWriteTime(state, StateWith({"6666", "7777"})); }, 2,
       "6666", kOnPosixOnly},
      {"longer", [](const std::filesystem::path& state) { WriteBytes(state, StateWith({"8", "9", "10"})); }, 3, "8"},
      {"shorter", [](const std::filesystem::path& state) { WriteBytes(state, StateWith({})); }, 0, ""},
      {"malformed", [](const std::filesystem::path& state) { WriteBytes(state, "model CS1504\nport 1\nbogus 1111\n"); }, -1, ""},
      {"removed", [](const std::filesystem::path& state) { std::filesystem::remove(state); }, -1, ""},
  };
  for (bool settled : {false, true}) {
    for (const Case& c : cases) {
      if (settled && !c.settledToo) continue;
      std::string what = std::string(c.what) + (settled ? ", after the file settled" : ", right after it was written");
      WriteState(StateWith({"0000", "1111"}));
      if (settled) WaitUntilSettled();
      ASSERT_EQ(driver_.Read(), 2) << what;
      ASSERT_EQ(Record(0), "\x01\x16" "0000" + kTail) << what;
      c.edit(StatePath());
      EXPECT_EQ(driver_.Read(), c.records) << what;
      EXPECT_EQ(Record(0), c.first.empty() ? "" : "\x01\x16" + c.first + kTail) << what;
    }
  }
}

TEST(SimPathsFromEnvironment, FindsBothNamesAsGetenvDoes) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> environment;
    const char* stateFile;
    const char* traceFile;
  } cases[] = {
      {"both set", {{"SCANNER_SIM", "a.sim"}, {"SCANNER_SIM_TRACE", "t.txt"}}, "a.sim", "t.txt"},
      {"trace only", {{"SCANNER_SIM_TRACE", "t.txt"}}, "scanner.sim", "t.txt"},
      {"state only", {{"SCANNER_SIM", "b.sim"}}, "b.sim", ""},
      {"longer names are others", {{"SCANNER_SIMX", "x.sim"}, {"SCANNER_SIM_TRACEX", "x.txt"}}, "scanner.sim", ""},
      {"neither", {}, "scanner.sim", ""},
#ifdef _WIN32
      {"names in any case (Windows)", {{"Scanner_Sim", "c.sim"}, {"scanner_sim_trace", "c.txt"}}, "c.sim", "c.txt"},
#endif
  };
  const char* names[] = {"SCANNER_SIM", "SCANNER_SIM_TRACE", "SCANNER_SIMX", "SCANNER_SIM_TRACEX"};
  for (const Case& c : cases) {
    for (const char* name : names) SetEnvironment(name, "");
    for (const auto& [name, value] : c.environment) SetEnvironment(name, value);
    SimPaths paths = SimPathsFromEnvironment();
    EXPECT_EQ(paths.stateFile, c.stateFile) << c.what;
    EXPECT_EQ(paths.traceFile, c.traceFile) << c.what;
  }
  for (const char* name : names) SetEnvironment(name, "");
}

TEST(StampSettled, TrustsAStampOnlyWhenNoSameTickEditCanFollow) {
  const std::int64_t second = FileClockTicksPerSecond();
  const std::int64_t base = 1000000 * second;  // a whole second
  const std::int64_t fraction = base + second / 3;
  struct Case {
    const char* what;
    std::int64_t written, changed, now;
    bool settled;
  } cases[] = {
      {"written 0.1 s before", fraction, fraction, fraction + second / 10, true},
      {"written just under 0.1 s before", fraction, fraction, fraction + second / 10 - 1, false},
      {"written now", fraction, fraction, fraction, false},
      {"written after now (another clock)", fraction + second, fraction, fraction, false},
      {"status changed lately", fraction - 5 * second, fraction, fraction + second / 20, false},
      {"both long before", fraction - 5 * second, fraction - 5 * second, fraction, true},
      {"whole seconds: 2 s before", base, base, base + 2 * second, false},
      {"whole seconds: 2.1 s before", base, base, base + 2 * second + second / 10, true},
  };
  for (const Case& c : cases) {
    FileStamp stamp;
    stamp.found = true;
    stamp.written = c.written;
    stamp.changed = c.changed;
    EXPECT_EQ(StampSettled(stamp, c.now), c.settled) << c.what;
  }
}

TEST_F(SimDriverKept, ParsesAgainOnlyWhenTheTextChanged) {
  const std::string text = StateWith({"12345678"});
  WriteState(text);
  WaitUntilSettled();
  EXPECT_EQ(driver_.Read(), 1);
  WriteState(text);  // the same text again: read again, not parsed again
  EXPECT_EQ(driver_.Read(), 1);
  EXPECT_EQ(driver_.FileReads(), 2);
  EXPECT_EQ(driver_.Parses(), 1);
  WaitUntilSettled();
  EXPECT_EQ(driver_.Read(), 1);
  EXPECT_EQ(driver_.Read(), 1);
  EXPECT_LE(driver_.FileReads(), 3) << "read again at most once more, then trusted";
  EXPECT_EQ(driver_.Parses(), 1);
  EXPECT_EQ(driver_.Clear(), 0);  // its own rewrite is seen too
  EXPECT_EQ(driver_.Read(), 0);
  EXPECT_EQ(driver_.Parses(), 2);
}

}  // namespace
