// The scanner link: the driver library of one scanner model ("CS1504":
// CSP2.dll, "CS2000": Csp32.dll), chosen once, when the link is opened.
// InitScanner picks the model's ScannerLink, opens it (probing the ports
// when needed) and hands it out; every later step calls that link and never
// asks the model again. Each step takes the few values it uses, returns
// what it produced and reports its problems through the ErrorReporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fixedtext.h"
#include "reporterror.h"
#include "scannerdriver.h"
#include "scanwindow.h"

// Size of the buffer a driver record is fetched into.
constexpr std::size_t kBufferSize = 150;

// One model's driver library and its record layout.
class ScannerLink {
 public:
  virtual ~ScannerLink() = default;

  // Opens the link on port `portIndex` (0 is COM1). 0: the scanner answers;
  // else the driver's failure code.
  virtual std::int32_t Init(std::int32_t portIndex) = 0;

  // The number of stored barcodes (above 0), 0 for none, or the driver's
  // negative read error.
  virtual std::int32_t Read() = 0;

  // Copies record `index` into `buffer` (kBufferSize bytes), at most the
  // model's maximum length. Returns the driver's byte count; 0 or less:
  // not delivered.
  virtual std::int32_t Get(char* buffer, std::int32_t index) = 0;

  // Erases the stored barcodes; returns the driver's result (0: erased).
  virtual std::int32_t Clear() = 0;

  // Gives the port back (CS2000: and powers the scanner down). 0: done,
  // else the driver's failure code.
  virtual std::int32_t Reset() = 0;

  // The record layout: bytes before the text, and bytes the frame adds in
  // all (before and after), which the byte count includes.
  virtual std::size_t FrameBefore() const = 0;
  virtual std::size_t FrameSize() const = 0;

  // The first line of the message when no port answers, up to the port.
  virtual const char* InitErrorText() const = 0;
};

// The link of the model code `device`: "CS2000" is tested first, byte for
// byte (so "cs2000" must have been upper-cased already), then "CS1504";
// none (nullptr) for any other code. Makes no driver call.
std::unique_ptr<ScannerLink> ScannerLinkFor(const FixedText<6>& device, ScannerDriver& driver);

// What opening the link gave.
struct OpenedLink {
  std::int32_t result = 0;            // 0: the link is up; else the failure (reported)
  std::int32_t port = 0;              // the port the link is open on (or the configured one)
  bool probed = false;                // the probe found the port: it is to be stored as Port
  std::unique_ptr<ScannerLink> link;  // the link of the model; set when result is 0
};

// Opens the link of the model `device` ("CS2000" or "CS1504", byte for
// byte) on `port`; when that fails, probes COM16 down to COM1 (prompt
// "Checking COM-port: N" before each attempt) and the port that answers is
// the link's. The result is 0 when the link is up; the first attempt's
// failure code when no port answers (reported with `port`); -9 for any
// other model code (reported; no driver call).
OpenedLink InitScanner(ScannerDriver& driver, const FixedText<6>& device, std::int32_t port, ScanWindow& window,
                       ErrorReporter& report);

// Reads and returns the number of barcodes in the scanner: above 0 the
// count, 0 none, below 0 the driver's read error. 0, -1, -4, -7, -8 and -9
// are reported with their own message, every other negative value as
// "Scanner kon niet worden uitgelezen. Fout: " and the value.
std::int32_t ReadScanner(ScannerLink& link, ErrorReporter& report);

// One record as the scanner link fetched it.
struct BarcodeRecord {
  std::int32_t count = 0;       // the driver's byte count; 0 or less: not delivered
  FixedText<kBufferSize> text;  // the barcode: the record without its frame bytes
};

// Fetches record `index` and returns its byte count and text: "CS2000"
// records have 1 byte before the text, "CS1504" records 2 before and 4
// after. The text ends at the first zero byte and never goes past the
// buffer, whatever byte count the driver returns.
BarcodeRecord FetchBarcode(ScannerLink& link, std::int32_t index);

// Erases the barcodes in the scanner; returns the driver's result.
std::int32_t ClearScanner(ScannerLink& link);

// Resets the port. Returns 0, or the failure code after reporting "Seriele
// poort kon niet worden gereset.".
std::int32_t ResetPort(ScannerLink& link, ErrorReporter& report);
