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

  // Csp32.dll, the model "CS2000".

  // Opens the link on the port `portIndex` counted from 0 (0 is COM1).
  // Returns 0 when the scanner answers there; any other value is the
  // driver's failure code.
  virtual std::int32_t cspInit(std::int32_t portIndex) = 0;

  // Reads the scanner's stored barcodes into the driver. Returns their
  // number (above 0), 0 when there are none, or a negative read error
  // (-1 communications, -4 invalid command, -7 command LRC, -8 received
  // character, -9 general; others are possible).
  virtual std::int32_t cspReadData() = 0;

  // Copies record `index` (from 0) into `buffer`, at most `maxLength`
  // bytes: 1 byte before the barcode's text. Returns the record's byte
  // count, which may be more than was copied and need not be followed by a
  // zero byte; 0 or less when the record is not delivered.
  virtual std::int32_t cspGetBarcode(char* buffer, std::int32_t index, std::int32_t maxLength) = 0;

  // Erases the barcodes stored in the scanner. Its result is passed on
  // (ClearScanner) but never judged: no value of it means anything here.
  virtual std::int32_t cspClearBarCodes() = 0;

  // Gives the port back as it was. Its result is ignored: cspPowerDown's
  // tells whether the reset worked.
  virtual std::int32_t cspRestore() = 0;

  // Switches the scanner off after cspRestore. Returns 0 on success, else
  // the driver's failure code.
  virtual std::int32_t cspPowerDown() = 0;

  // CSP2.dll, the model "CS1504".

  // As cspInit: 0 when the scanner answers on port `portIndex` (from 0),
  // else the driver's failure code.
  virtual std::int32_t csp2Init(std::int32_t portIndex) = 0;

  // As cspReadData: the number of barcodes (above 0), 0 for none, or a
  // negative read error.
  virtual std::int32_t csp2ReadData() = 0;

  // As cspGetBarcode, for a record with 2 bytes before the barcode's text
  // and 4 after it. Returns the record's byte count; 0 or less when the
  // record is not delivered.
  virtual std::int32_t csp2GetPacket(char* buffer, std::int32_t index, std::int32_t maxLength) = 0;

  // As cspClearBarCodes: erases the stored barcodes; its result is passed
  // on but never judged.
  virtual std::int32_t csp2ClearData() = 0;

  // Gives the port back as it was. Returns 0 on success, else the driver's
  // failure code.
  virtual std::int32_t csp2Restore() = 0;
};

// The driver libraries bound to this program at load time (on Windows the
// DLL imports, natively the simulated scanner library).
ScannerDriver& BoundScannerDriver();
