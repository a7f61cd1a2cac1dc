// The native build's DriverLoader: the simulated drivers are linked into
// the program (simscanner/), so loading a library always succeeds and each
// call goes straight to the C function of that name.
#include "csp_api.h"
#include "scannerdriver.h"

namespace {

class LinkedCsp2 final : public Csp2Driver {
 public:
  std::int32_t csp2Init(std::int32_t portIndex) override { return ::csp2Init(portIndex); }
  std::int32_t csp2ReadData() override { return ::csp2ReadData(); }
  std::int32_t csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    return ::csp2GetPacket(buffer, index, maxLength);
  }
  std::int32_t csp2ClearData() override { return ::csp2ClearData(); }
  std::int32_t csp2Restore() override { return ::csp2Restore(); }
};

class LinkedCsp32 final : public Csp32Driver {
 public:
  std::int32_t cspInit(std::int32_t portIndex) override { return ::cspInit(portIndex); }
  std::int32_t cspReadData() override { return ::cspReadData(); }
  std::int32_t cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) override {
    return ::cspGetBarcode(buffer, index, maxLength);
  }
  std::int32_t cspClearBarCodes() override { return ::cspClearBarCodes(); }
  std::int32_t cspRestore() override { return ::cspRestore(); }
  std::int32_t cspPowerDown() override { return ::cspPowerDown(); }
};

class LinkedDriverLoader final : public DriverLoader {
 public:
  Csp2Driver* LoadCsp2(LibraryLoad&) override { return &csp2_; }
  Csp32Driver* LoadCsp32(LibraryLoad&) override { return &csp32_; }

 private:
  LinkedCsp2 csp2_;
  LinkedCsp32 csp32_;
};

}  // namespace

DriverLoader& SystemDriverLoader() {
  // Holds no state: one shared instance serves every caller.
  static LinkedDriverLoader loader;
  return loader;
}
