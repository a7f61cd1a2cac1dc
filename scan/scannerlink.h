// The scanner link: the driver library of one scanner model, loaded at
// run time. LoadScannerLink loads the configured model's library (and no
// other) and makes the model's ScannerLink over it; InitScanner opens it
// (probing the ports when needed); every later step calls that link and
// never asks the model again. What sets the models apart (library, record
// layout, length asked for, init message) is a row of kScannerModels
// (scannermodels.h). Each step takes the few values it uses, returns what
// it produced and reports its problems through the ErrorReporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fixedtext.h"
#include "reporterror.h"
#include "scannerdriver.h"
#include "scannermodels.h"
#include "scanwindow.h"

// Size of the buffer a driver record is fetched into.
constexpr std::size_t kBufferSize = 150;

// One model's link over its driver library: the library's calls in the
// roles the run gives them, and the model's row. The same for every model:
// what sets them apart is read from the row.
class ScannerLink {
 public:
  ScannerLink(const ScannerModel& model, ScannerDriver& driver) : model_(model), driver_(driver) {}

  // Opens the link on port `portIndex` (0 is COM1). 0: the scanner answers;
  // else the driver's failure code.
  std::int32_t Init(std::int32_t portIndex);

  // The number of stored barcodes (above 0), 0 for none, or the driver's
  // negative read error.
  std::int32_t Read();

  // Copies record `index` into `buffer` (kBufferSize bytes), at most the
  // model's maximum length. Returns the driver's byte count; 0 or less:
  // not delivered.
  std::int32_t Get(char* buffer, std::int32_t index);

  // Erases the stored barcodes; returns the driver's result (0: erased).
  std::int32_t Clear();

  // Gives the port back, and powers the scanner down where the library has
  // that call. 0: done, else the failure code of the call the library's row
  // judges the reset by (`resetResult`).
  std::int32_t Reset();

  // The model's row: its library, record layout and init message.
  const ScannerModel& Model() const { return model_; }

 private:
  const ScannerModel& model_;
  ScannerDriver& driver_;
};

// Loads the driver library of `model` through `loader` (no other library)
// and returns the model's link over it, without a driver call. When the
// library cannot be used: reports why (LoadProblemMessage) and returns
// nullptr.
std::unique_ptr<ScannerLink> LoadScannerLink(const ScannerModel& model, DriverLoader& loader, ErrorReporter& report);

// The report for a driver library `fileName` that could not be used, e.g.
// "Het stuurprogramma CSP2.dll is niet gevonden in de map van scan.exe:
// C:\Kassa|Zet CSP2.dll in deze map." (scanmessages.h has all four).
std::string LoadProblemMessage(std::string_view fileName, const LibraryLoad& load);

// What opening the link gave.
struct OpenedLink {
  std::int32_t result = 0;  // 0: the link is up; else the failure (reported)
  std::int32_t port = 0;    // the port the link is open on (or the configured one)
  bool probed = false;      // the probe found the port: it is to be stored as Port
};

// Opens `link` on `port`; when that fails, probes COM16 down to COM1
// (prompt "Checking COM-port: N" before each attempt) and the port that
// answers is the link's. The result is 0 when the link is up; the first
// attempt's failure code when no port answers (reported with `port`).
// `link` is nullptr for a model code that is none of kScannerModels: -9,
// reported, no driver call.
OpenedLink InitScanner(ScannerLink* link, std::int32_t port, ScanWindow& window, ErrorReporter& report);

// Reads and returns the number of barcodes in the scanner: above 0 the
// count, 0 none, below 0 the driver's read error. 0, -1, -4, -7, -8 and -9
// are reported with their own message, every other negative value as
// "Scanner kon niet worden uitgelezen. Fout: " and the value.
// An empty scanner is not reported when `reportEmpty` is false (the
// delivery run, for which it is the usual end).
std::int32_t ReadScanner(ScannerLink& link, ErrorReporter& report, bool reportEmpty = true);

// One record as the scanner link fetched it.
struct BarcodeRecord {
  std::int32_t count = 0;       // the driver's byte count; 0 or less: not delivered
  FixedText<kBufferSize> text;  // the barcode: the record without its frame bytes
};

// Fetches record `index` and returns its byte count and text: the record
// without the frame bytes its model's row gives (before and after the
// text). The text ends at the first zero byte and never goes past the
// buffer, whatever byte count the driver returns.
BarcodeRecord FetchBarcode(ScannerLink& link, std::int32_t index);

// Erases the barcodes in the scanner; returns the driver's result.
std::int32_t ClearScanner(ScannerLink& link);

// Resets the port. Returns 0, or the failure code after reporting "Seriele
// poort kon niet worden gereset.".
std::int32_t ResetPort(ScannerLink& link, ErrorReporter& report);
