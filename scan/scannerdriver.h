// ScannerDriver: the eleven functions of the scanner maker's driver
// libraries, as one interface, so the scanner link can be tested with a
// scripted fake. Csp32.dll serves the model "CS2000", CSP2.dll the model
// "CS1504". All arguments and results are signed 32-bit; `buffer` receives
// one record of at most `maxLength` bytes.
#pragma once

#include <cstdint>

class ScannerDriver {
 public:
  virtual ~ScannerDriver() = default;

  // Csp32.dll
  virtual std::int32_t cspInit(std::int32_t portIndex) = 0;  // port counted from 0; 0 = link up
  virtual std::int32_t cspReadData() = 0;                    // > 0 barcodes, 0 none, < 0 error
  virtual std::int32_t cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) = 0;
  virtual std::int32_t cspClearBarCodes() = 0;
  virtual std::int32_t cspRestore() = 0;
  virtual std::int32_t cspPowerDown() = 0;  // 0 = success

  // CSP2.dll
  virtual std::int32_t csp2Init(std::int32_t portIndex) = 0;
  virtual std::int32_t csp2ReadData() = 0;
  virtual std::int32_t csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) = 0;
  virtual std::int32_t csp2ClearData() = 0;
  virtual std::int32_t csp2Restore() = 0;  // 0 = success
};

// The driver libraries bound to this program at load time (on Windows the
// DLL imports, natively the simulated scanner library).
ScannerDriver& BoundScannerDriver();
