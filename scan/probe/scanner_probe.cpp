// scanner_probe: a small console tool over scan's driver loader. It loads
// the library of the model named (the model table, scannermodels.h) at run
// time as scan does, then shows what a scanner answers (init, read, every record with
// its bytes, reset) or clears it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scannerdriver.h"

namespace {

// The record bytes as text: printable ASCII as it is, every other byte as \xHH.
std::string Escaped(const char* bytes, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

void ShowRecords(ScannerDriver& driver, std::int32_t maxLength, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    char buffer[150] = {};
    std::int32_t n = driver.GetRecord(buffer, i, maxLength);
    // The bytes written: the byte count, but never past what the driver may write.
    std::int32_t shown = n <= 0 ? 0 : (n < maxLength ? n : maxLength);
    std::printf("record %d = %d \"%s\"\n", i, n, Escaped(buffer, static_cast<std::size_t>(shown)).c_str());
  }
}

int Probe(const ScannerModel& model, std::int32_t portIndex, bool clear) {
  LibraryLoad load;
  ScannerDriver* driver = SystemDriverLoader().Load(*model.library, load);
  if (!driver) {
    std::printf("load %s = failed (problem %d, OS code %d, function \"%s\", folder \"%s\")\n",
                model.library->fileName, static_cast<int>(load.problem), load.osCode, load.function.c_str(),
                load.folder.c_str());
    return 1;
  }
  std::int32_t init = driver->Init(portIndex);
  std::printf("init = %d\n", init);
  if (init != 0) return 1;
  if (clear) {
    std::printf("clear = %d\n", driver->ClearData());
  } else {
    std::int32_t read = driver->ReadData();
    std::printf("read = %d\n", read);
    ShowRecords(*driver, model.maxLength, read);
  }
  std::printf("restore = %d\n", driver->Restore());
  if (model.library->powerDown) std::printf("powerdown = %d\n", driver->PowerDown());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ScannerModel* model = argc >= 3 ? FindScannerModel(argv[1]) : nullptr;
  if (!model) {
    std::fprintf(stderr, "usage: scanner_probe <model code, e.g. CS1504> <port index from 0> [clear]\n");
    return 2;
  }
  bool clear = argc > 3 && std::strcmp(argv[3], "clear") == 0;
  return Probe(*model, std::atoi(argv[2]), clear);
}
