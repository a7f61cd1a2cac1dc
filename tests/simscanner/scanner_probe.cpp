// scanner_probe: a small console tool over the bound driver functions. It
// shows what a scanner answers (init, read, every record with its bytes,
// reset) or clears it, and proves that a program linked like scan binds to
// CSP2.dll and Csp32.dll at load time.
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

void ShowRecords(ScannerDriver& d, bool cs2000, std::int32_t count) {
  const std::int32_t maxLength = cs2000 ? 80 : 63;
  for (std::int32_t i = 0; i < count; ++i) {
    char buffer[150] = {};
    std::int32_t n = cs2000 ? d.cspGetBarcode(buffer, i, maxLength) : d.csp2GetPacket(buffer, i, maxLength);
    // The bytes written: the byte count, but never past what the driver may write.
    std::int32_t shown = n <= 0 ? 0 : (n < maxLength ? n : maxLength);
    std::printf("record %d = %d \"%s\"\n", i, n, Escaped(buffer, static_cast<std::size_t>(shown)).c_str());
  }
}

int Probe(bool cs2000, std::int32_t portIndex, bool clear) {
  ScannerDriver& d = BoundScannerDriver();
  std::int32_t init = cs2000 ? d.cspInit(portIndex) : d.csp2Init(portIndex);
  std::printf("init = %d\n", init);
  if (init != 0) return 1;
  if (clear) {
    std::printf("clear = %d\n", cs2000 ? d.cspClearBarCodes() : d.csp2ClearData());
  } else {
    std::int32_t read = cs2000 ? d.cspReadData() : d.csp2ReadData();
    std::printf("read = %d\n", read);
    ShowRecords(d, cs2000, read);
  }
  std::printf("restore = %d\n", cs2000 ? d.cspRestore() : d.csp2Restore());
  if (cs2000) std::printf("powerdown = %d\n", d.cspPowerDown());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "CS1504") != 0 && std::strcmp(argv[1], "CS2000") != 0)) {
    std::fprintf(stderr, "usage: scanner_probe CS1504|CS2000 <port index from 0> [clear]\n");
    return 2;
  }
  bool clear = argc > 3 && std::strcmp(argv[3], "clear") == 0;
  return Probe(std::strcmp(argv[1], "CS2000") == 0, std::atoi(argv[2]), clear);
}
