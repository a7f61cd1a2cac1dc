// Fuzzes ConvertBarcodes over a scripted scanner: arbitrary records, byte
// counts and driver faults, written through an in-memory export file that
// may fail. Checks: the driver is asked for each record once, in order,
// with no more room than the record buffer has; a barcode holds only bytes
// the driver put in the buffer; the export file is whole lines, each at
// most 43 characters and CR LF, no more lines than article records; a
// failing export file loses no line without a report and never doubles one.
//
// Input: a flags byte, a fault byte, then records, each a count code, a
// length byte and that many bytes (frame bytes included).
//   flags bits 0 and 5-7: the model, row (bit 0 ? 0 : 1) + 2 * (bits 5-7)
//   of the model table, counted round it, so every row is reached
//   flags bit 1: silent mode
//   flags bit 2: the driver writes each record without its zero byte
//   flags bits 3-4: export file fault: 1 the nth write fails, 2 the nth
//   write is short (n and the byte count from the fault byte), 3 the flush
//   fails (used outside silent mode, where the reports can be seen).
//   count code: 0xFF the record's own length, 0xFE -1, 0xFD INT32_MIN,
//   0xFC INT32_MAX, 0xFB 150, 0xFA 151, else the code itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convertbarcodes.h"
#include "fake_osfile.h"
#include "fake_scannerdriver.h"
#include "fake_scanwindow.h"
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "line_order.h"
#include "messages.h"
#include "scannerlink.h"
#include "reporterror.h"
#include "scan_parts.h"
#include "scanmessages.h"

namespace {

constexpr const char* kExportName = "DOWNLOAD.TXT";

// The longest line the conversion composes: 32 article characters, ";"
// and the 10-character quantity field.
constexpr std::size_t kMaxLine = 43;

std::int32_t CountOf(std::uint8_t code, std::size_t length) {
  switch (code) {
    case 0xFF: return static_cast<std::int32_t>(length);
    case 0xFE: return -1;
    case 0xFD: return std::numeric_limits<std::int32_t>::min();
    case 0xFC: return std::numeric_limits<std::int32_t>::max();
    case 0xFB: return 150;
    case 0xFA: return 151;
    default: return code;
  }
}

// Passes every call to the scripted driver and checks the fetches: indexes
// in order from 0, room within the buffer, and (CheckText) that the text
// taken from the last record came from the bytes the driver had put into
// the buffer, before their first zero byte.
class CheckingDriver : public DriverLoader, public ScannerDriver {
 public:
  explicit CheckingDriver(FakeScannerDriver& fake) : fake_(fake) {}

  // Checks `barcode`, the text the scanner link made of the last record.
  void CheckText(std::string_view barcode) const {
    FUZZ_CHECK(fetched_);
    const std::size_t before = FindScannerModel(fake_.model)->frameBefore;
    const std::string_view delivered(lastBuffer_, sizeof lastBuffer_);
    const std::size_t zero = delivered.find('\0');
    const std::string_view record = delivered.substr(0, zero);
    const std::string_view source = record.size() > before ? record.substr(before) : std::string_view();
    const std::string_view text = Clip(barcode);
    FUZZ_CHECK(text.size() <= source.size());
    FUZZ_CHECK(source.substr(0, text.size()) == text);
  }

  ScannerDriver* Load(const DriverLibraryInfo& library, LibraryLoad& load) override {
    library_ = fake_.Load(library, load);
    return library_ ? this : nullptr;
  }
  std::int32_t Init(std::int32_t portIndex) override { return library_->Init(portIndex); }
  std::int32_t ReadData() override { return library_->ReadData(); }
  std::int32_t GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    BeforeFetch(index, maxLength);
    const std::int32_t n = library_->GetRecord(buffer, index, maxLength);
    AfterFetch(buffer);
    return n;
  }
  std::int32_t ClearData() override { return library_->ClearData(); }
  std::int32_t Restore() override { return library_->Restore(); }
  std::int32_t PowerDown() override { return library_->PowerDown(); }

 private:
  void BeforeFetch(std::int32_t index, std::int32_t maxLength) {
    FUZZ_CHECK(index == nextIndex_);
    FUZZ_CHECK(maxLength > 0 && static_cast<std::size_t>(maxLength) <= kBufferSize);
    ++nextIndex_;
  }
  void AfterFetch(const char* buffer) {
    std::memcpy(lastBuffer_, buffer, sizeof lastBuffer_);
    fetched_ = true;
  }

  FakeScannerDriver& fake_;
  ScannerDriver* library_ = nullptr;  // the fake's library that was loaded
  std::int32_t nextIndex_ = 0;
  bool fetched_ = false;
  char lastBuffer_[kBufferSize] = {};
};

struct Script {
  const ScannerModel* model = nullptr;
  bool silent = false;
  bool noZeroByte = false;
  int fileFault = 0;
  std::uint8_t faultParameter = 0;
  std::vector<std::string> records;
  std::vector<std::int32_t> counts;
  bool recordHoldsLineFeed = false;
};

Script ReadScript(const std::uint8_t* data, std::size_t size) {
  FuzzReader in(data, size);
  Script s;
  const std::uint8_t flags = in.Byte();
  constexpr std::size_t kModels = sizeof kScannerModels / sizeof kScannerModels[0];
  s.model = &kScannerModels[((flags & 1 ? 0u : 1u) + 2u * (flags >> 5)) % kModels];
  s.silent = flags & 2;
  s.noZeroByte = flags & 4;
  s.fileFault = (flags >> 3) & 3;
  s.faultParameter = in.Byte();
  while (!in.AtEnd()) {
    const std::uint8_t code = in.Byte();
    const std::string record = in.Bytes(in.Byte());
    s.records.push_back(record);
    s.counts.push_back(CountOf(code, record.size()));
    if (record.find('\n') != std::string::npos) s.recordHoldsLineFeed = true;
  }
  return s;
}

void ScriptDriver(const Script& s, FakeScannerDriver& fake) {
  fake.model = s.model->code;
  fake.records = s.records;
  for (std::size_t i = 0; i < s.counts.size(); ++i) fake.countOverride[static_cast<std::int32_t>(i)] = s.counts[i];
  // A faulty driver, but one that stays inside the buffer it is given.
  if (s.noZeroByte) fake.forcedWriteLength = static_cast<std::int32_t>(kBufferSize);
}

void InjectFileFault(const Script& s, FakeOsFile& files) {
  const int nth = 1 + (s.faultParameter & 3);
  switch (s.fileFault) {
    case 1: files.FailWrite(nth, 112); break;
    case 2: files.ShortWrite(nth, s.faultParameter >> 2); break;
    case 3: files.FailFlush(5); break;
    default: break;
  }
}

std::vector<std::string> SplitAtCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  FUZZ_CHECK(start == bytes.size());  // the file ends with a whole line
  return lines;
}

// Whole lines of at most `width` characters, no more than `maxLines`. A
// record may carry a line feed into its text; then only the total can be
// bounded, since such a text splits its line in two when read back.
void CheckLines(const std::string& bytes, std::size_t width, std::size_t maxLines, bool textMayHoldLineFeed) {
  FUZZ_CHECK(bytes.size() <= maxLines * (width + 2));
  const std::vector<std::string> lines = SplitAtCrLf(bytes);
  if (textMayHoldLineFeed) return;
  FUZZ_CHECK(lines.size() <= maxLines);
  for (const std::string& line : lines) FUZZ_CHECK(line.size() <= width);
}

// True when a message starts with `start`, or holds it as one of its lines
// (a report may carry a second one after a "|").
bool Reported(const std::vector<std::string>& messages, const char* start) {
  for (const std::string& m : messages)
    if (m.rfind(start, 0) == 0 || m.find("|" + std::string(start)) != std::string::npos) return true;
  return false;
}

// What one conversion left behind.
struct Outcome {
  std::string exportBytes;
  std::string errorBytes;
  std::vector<std::string> messages;  // shown in boxes (not in silent mode)
  std::size_t articles = 0;
};

// Runs the conversion of the script's records, with or without its fault of
// the export file. The error file is closed after each report.
Outcome Convert(const Script& script, bool withFileFault) {
  FakeOsFile files;
  files.SetFile(kExportName, "");
  FakeScannerDriver fake;
  ScriptDriver(script, fake);
  CheckingDriver driver(fake);
  FakeScanWindow window;
  window.ticksInsideMessageBox = 0;
  ErrorReporter report = ScanParts{nullptr, &driver, &window, &files}.Reporter(script.silent);
  TextFile exportFile([] { return std::string(kExportName); }, kRegelWidth, files);
  const std::unique_ptr<ScannerLink> link = LoadScannerLink(*script.model, driver, report);
  FUZZ_CHECK(link != nullptr);
  if (withFileFault) InjectFileFault(script, files);

  const ConversionResult conversion =
      ConvertBarcodes(*link, static_cast<std::int32_t>(script.records.size()), exportFile, report);
  FUZZ_CHECK(conversion.code == 0);
  FUZZ_CHECK(!exportFile.IsOpen());
  FUZZ_CHECK(files.OpenHandles() == 0);

  Outcome out;
  out.exportBytes = files.Contents(kExportName);
  out.errorBytes = files.Contents(kErrorFileName);
  out.messages = window.MessageTexts();
  out.articles = static_cast<std::size_t>(conversion.articles);
  return out;
}

// Fetches every record of the script through the scanner link, as the
// conversion does, and checks each text against the bytes delivered.
void CheckFetches(const Script& script) {
  FakeScannerDriver fake;
  ScriptDriver(script, fake);
  CheckingDriver driver(fake);
  FakeScanWindow window;
  FakeOsFile files;
  ErrorReporter report = ScanParts{nullptr, &driver, &window, &files}.Reporter(false);
  const std::unique_ptr<ScannerLink> link = LoadScannerLink(*script.model, driver, report);
  FUZZ_CHECK(link != nullptr);
  for (std::size_t i = 0; i < script.records.size(); ++i) {
    const BarcodeRecord record = FetchBarcode(*link, static_cast<std::int32_t>(i));
    driver.CheckText(record.text.View());
  }
}

// A faulty export file may lose lines, each one reported, and when its last
// write-out fails (reported as not saved) keep part of a line at its end;
// it never gains, doubles or reorders lines, and it loses nothing silently.
void CheckAgainstFaultFree(const Outcome& faulty, const Outcome& clean) {
  std::string bytes = faulty.exportBytes;
  if (Reported(faulty.messages, msg::kExportNotSaved)) {
    const std::size_t lastEnd = bytes.rfind("\r\n");
    bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 2);
  }
  const bool anyReport = Reported(faulty.messages, msg::kExportNotSaved) ||
                         Reported(faulty.messages, msg::kBarcodeNotAdded);
  if (!anyReport) FUZZ_CHECK(faulty.exportBytes == clean.exportBytes);
  FUZZ_CHECK(IsSubsequence(SplitAtCrLf(bytes), SplitAtCrLf(clean.exportBytes)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Script script = ReadScript(data, size);
  CheckFetches(script);
  const Outcome clean = Convert(script, false);

  FUZZ_CHECK(clean.articles <= script.records.size());
  // A CR or LF of a barcode is written as a blank: the export is whole lines whatever the records hold.
  CheckLines(clean.exportBytes, kMaxLine, clean.articles, false);
  // Each report is one line of the error file: at most one per record, one
  // for the last line and one for the close.
  if (script.silent)
    CheckLines(clean.errorBytes, kErrRegelWidth, script.records.size() + 2, script.recordHoldsLineFeed);

  // File faults are judged by the reports, so only where reports are shown.
  if (script.fileFault != 0 && !script.silent) CheckAgainstFaultFree(Convert(script, true), clean);
  return 0;
}
