// The driver libraries as scan binds them at load time: every ScannerDriver
// call goes straight to the exported C function of CSP2.dll or Csp32.dll
// (natively, of the simulated scanner library linked in).
#include "csp_api.h"
#include "scannerdriver.h"

namespace {

class BoundDriver final : public ScannerDriver {
 public:
  std::int32_t cspInit(std::int32_t portIndex) override { return ::cspInit(portIndex); }
  std::int32_t cspReadData() override { return ::cspReadData(); }
  std::int32_t cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    return ::cspGetBarcode(buffer, index, maxLength);
  }
  std::int32_t cspClearBarCodes() override { return ::cspClearBarCodes(); }
  std::int32_t cspRestore() override { return ::cspRestore(); }
  std::int32_t cspPowerDown() override { return ::cspPowerDown(); }

  std::int32_t csp2Init(std::int32_t portIndex) override { return ::csp2Init(portIndex); }
  std::int32_t csp2ReadData() override { return ::csp2ReadData(); }
  std::int32_t csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    return ::csp2GetPacket(buffer, index, maxLength);
  }
  std::int32_t csp2ClearData() override { return ::csp2ClearData(); }
  std::int32_t csp2Restore() override { return ::csp2Restore(); }
};

}  // namespace

ScannerDriver& BoundScannerDriver() {
  // Holds no state: one shared instance serves every caller.
  static BoundDriver driver;
  return driver;
}
