// Speed of the portable core, each against its floor measured in the same
// run (Google Benchmark; scripts/bench.sh turns the times into ratios):
//   Conversion/BufferedWrite  ConvertBarcodes over 1,000,000 records from a
//                             minimal driver, and fwrite of the same lines
//   WedgeLines/WedgeWrite     wedgelog's handling of typed lines (article,
//                             quantity) into the export file, and one write
//                             call per record of the same records (wedgelog
//                             hands each record to the OS as it is taken)
// Both write real files in the current folder. Every benchmark first checks
// that its output is the floor's bytes, and fails otherwise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "convertbarcodes.h"
#include "main.h"
#include "wedgeprogram.h"
#include "reporterror.h"
#include "scan_parts.h"
#include "scannerlink.h"
#include "settingsfile.h"

namespace {

constexpr std::int32_t kRecords = 1000000;
constexpr const char* kExport = "BENCH_DOWNLOAD.TXT";
constexpr const char* kFloorFile = "BENCH_FLOOR.TXT";
constexpr const char* kWedgeExport = "BENCH_DCDOWNLOAD.TXT";

std::string FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `lines` one fwrite each through stdio's buffer: the floor.
void WriteLines(const std::vector<std::string>& lines) {
  std::FILE* out = std::fopen(kFloorFile, "wb");
  for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), out);
  std::fclose(out);
}

// Writes `lines` with one write call each, as they would come one by one:
// the floor of a program that hands every record to the OS at once.
void WriteEachLine(const std::vector<std::string>& lines) {
  const int out = open(kFloorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (const std::string& line : lines) {
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
  }
  close(out);
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start + 2));
  return lines;
}

// --- scan's conversion ---

// A CS1504 that answers every fetch from four records laid out in memory,
// record i being record i mod 4: the driver's own cost stays out of the
// conversion's time (a driver that stored a million records would stream
// them through the cache on every run).
class MinimalDriver : public ScannerDriver {
 public:
  MinimalDriver() {
    // An EAN-13 article with a two-digit quantity, and a 23-character shelf
    // code without one (the two line forms).
    const char* cycle[] = {"8710400011668", "AA1", "AA2", "INT-00482-SHELF07-BLUE1"};
    for (std::size_t i = 0; i < 4; ++i) records_[i] = std::string("\x01\x16") + cycle[i] + "\x08\x1E\x0A\x18";
  }
  std::int32_t GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    const std::string& r = records_[static_cast<std::size_t>(index) % 4];
    std::size_t n = r.size() < static_cast<std::size_t>(maxLength) ? r.size() : static_cast<std::size_t>(maxLength);
    std::memcpy(buffer, r.data(), n);
    if (n < static_cast<std::size_t>(maxLength)) buffer[n] = '\0';
    return static_cast<std::int32_t>(r.size());
  }
  std::int32_t Init(std::int32_t) override { return 0; }
  std::int32_t ReadData() override { return kRecords; }
  std::int32_t ClearData() override { return 0; }
  std::int32_t Restore() override { return 0; }
  std::int32_t PowerDown() override { return 0; }

 private:
  std::string records_[4];
};

// Hands out the minimal CSP2.dll; there is no other library.
class MinimalLoader : public DriverLoader {
 public:
  ScannerDriver* Load(const DriverLibraryInfo& library, LibraryLoad& load) override {
    if (&library == FindDriverLibrary("CSP2.dll")) return &driver;
    load.problem = LoadProblem::NotFound;
    return nullptr;
  }
  MinimalDriver driver;
};

// A hidden window that counts the messages it would show.
class QuietScanWindow : public ScanWindow {
 public:
  void Run(bool, TimerHandler&) override {}
  void SetPrompt(std::string_view) override {}
  void Redraw(std::uint8_t) override {}
  void RequestClose() override {}
  int ShowMessage(std::string_view, std::string_view, MessageIcon) override { return ++messages; }
  int messages = 0;
};

struct ConversionSetup {
  MinimalLoader drivers;
  QuietScanWindow window;
};

ConversionSetup& Setup() {
  static ConversionSetup setup;
  return setup;
}

// One run's conversion (a fresh run's data, as each scan run has) into
// kExport; false when anything was reported.
bool Convert() {
  ConversionSetup& setup = Setup();
  ErrorReporter report = ScanParts{nullptr, &setup.drivers, &setup.window, &SystemOsFile()}.Reporter(false);
  TextFile exportFile([] { return std::string(kExport); }, kRegelWidth);
  const std::unique_ptr<ScannerLink> link = LoadScannerLink(*FindScannerModel("CS1504"), setup.drivers, report);
  if (!link) return false;
  const bool created = exportFile.Create() == 0;
  return ConvertBarcodes(*link, kRecords, exportFile, report).code == 0 && created && setup.window.messages == 0;
}

// The lines the conversion writes, made once by the conversion itself.
const std::vector<std::string>& ConvertedLines() {
  static const std::vector<std::string> lines = [] {
    Convert();
    return SplitLines(FileBytes(kExport));
  }();
  return lines;
}

void BufferedWrite(benchmark::State& state) {
  const std::vector<std::string>& lines = ConvertedLines();
  for (auto _ : state) WriteLines(lines);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void Conversion(benchmark::State& state) {
  WriteLines(ConvertedLines());
  if (ConvertedLines().size() != kRecords / 2 || !Convert() || FileBytes(kExport) != FileBytes(kFloorFile)) {
    state.SkipWithError("the conversion did not write the floor's bytes");
    return;
  }
  for (auto _ : state) {
    if (!Convert()) {
      state.SkipWithError("the conversion reported a fault");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- wedgelog's line handling ---

constexpr int kTypedLines = 100000;  // per iteration: 50,000 articles, each with its quantity

class QuietWedgeWindow : public wedgelog::WedgeWindow {
 public:
  int ShowMessage(std::string_view, std::string_view, MessageIcon) override { return ++messages; }
  std::string LineText() override { return line; }
  void SetLineText(std::string_view text) override { line = text; }
  void FocusLine() override {}
  void MarkLineChanged() override {}
  void ShowProblem(std::string_view text) override { problems += !text.empty(); }
  void BringToTop() override {}
  void Close() override {}
  std::string line;
  int messages = 0;
  int problems = 0;
};

class StillClock : public wedgelog::Clock {
 public:
  std::int64_t Ticks() override { return 1000; }
};

// The lines the collector types: an article of 13 digits, then its quantity.
std::string TypedLine(int n) { return n % 2 == 0 ? "871040001" + std::to_string(1000 + n / 2 % 9000) : "12"; }

// Types kTypedLines lines into one whole wedgelog run; false on a fault.
bool TypeLines() {
  QuietWedgeWindow window;
  StillClock clock;
  wedgelog::WedgeOptions options;
  options.exportFile = kWedgeExport;
  wedgelog::ExportFile exportFile;
  wedgelog::Main main(options, exportFile, window, clock);
  main.WindowStart();
  for (int n = 0; n < kTypedLines; ++n) {
    window.line = TypedLine(n);
    main.OkPressed();
  }
  main.CancelPressed();
  const wedgelog::ExportLoss loss = exportFile.Finish();
  return window.messages == 0 && window.problems == 0 && loss.code == 0 && loss.records == 0;
}

const std::vector<std::string>& WedgeRecords() {
  static const std::vector<std::string> lines = [] {
    TypeLines();
    return SplitLines(FileBytes(kWedgeExport));
  }();
  return lines;
}

void WedgeWrite(benchmark::State& state) {
  const std::vector<std::string>& lines = WedgeRecords();
  for (auto _ : state) WriteEachLine(lines);
  state.SetItemsProcessed(state.iterations() * kTypedLines);
}

void WedgeLines(benchmark::State& state) {
  WriteEachLine(WedgeRecords());
  if (WedgeRecords().size() != kTypedLines / 2 || !TypeLines() || FileBytes(kWedgeExport) != FileBytes(kFloorFile)) {
    state.SkipWithError("wedgelog did not write the floor's bytes");
    return;
  }
  for (auto _ : state) {
    if (!TypeLines()) {
      state.SkipWithError("wedgelog reported a fault");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kTypedLines);
}

}  // namespace

BENCHMARK(BufferedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(Conversion)->Unit(benchmark::kMillisecond);
BENCHMARK(WedgeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(WedgeLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
