// The scanner maker's driver libraries as scan sees them: one interface
// for every library (ScannerDriver), and the loader that finds the
// configured model's library at run time and looks up its functions by the
// names of its row (DriverLoader). The loader is the seam: Windows loads
// the DLL from the program's own folder, the native build hands out the
// simulated drivers linked in, the tests a scripted fake. All arguments and
// results are signed 32-bit; `buffer` receives one record of at most
// `maxLength` bytes. Which model uses which library, the names the
// functions are exported under and how a reset is judged are in the model
// table (scannermodels.h).
#pragma once

#include <cstdint>
#include <string>

#include "scannermodels.h"

// One driver library's functions, each under the exported name its row of
// kDriverLibraries gives it.
class ScannerDriver {
 public:
  virtual ~ScannerDriver() = default;

  // Opens the link on the port `portIndex` counted from 0 (0 is COM1).
  // Returns 0 when the scanner answers there; any other value is the
  // driver's failure code.
  virtual std::int32_t Init(std::int32_t portIndex) = 0;

  // Reads the scanner's stored barcodes into the driver. Returns their
  // number (above 0), 0 when there are none, or a negative read error
  // (-1 communications, -4 invalid command, -7 command LRC, -8 received
  // character, -9 general; others are possible).
  virtual std::int32_t ReadData() = 0;

  // Copies record `index` (from 0) into `buffer`, at most `maxLength`
  // bytes. Returns the record's byte count, which may be more than was
  // copied and need not be followed by a zero byte; 0 or less when the
  // record is not delivered.
  virtual std::int32_t GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) = 0;

  // Erases the barcodes stored in the scanner. Returns 0 when it erased
  // them, else the driver's failure code. scan trusts only a 0: any other
  // value is reported and becomes LastError (the delete run, the guarded
  // erase), and the scans count as still there. A failure code does not
  // prove that nothing was erased: an erase whose answer was lost looks
  // the same, which is why a caller erases again only through the guarded
  // erase, which reads the scanner first.
  virtual std::int32_t ClearData() = 0;

  // Gives the port back as it was. Returns 0 on success, else the driver's
  // failure code; whether that result counts is its row's `resetResult`.
  virtual std::int32_t Restore() = 0;

  // Switches the scanner off after Restore. Returns 0 on success, else the
  // driver's failure code. Called only for a library whose row names a
  // power-down.
  virtual std::int32_t PowerDown() = 0;
};

// Why a driver library could not be used.
enum class LoadProblem {
  None,
  NotFound,           // not in the program's folder (nor in the system folder)
  OtherArchitecture,  // there, but made for the other architecture (32-bit beside 64-bit)
  FunctionMissing,    // loaded, but one of its functions is not exported
  OtherError,         // the OS refused it for another reason
};

// What an attempt to load a driver library gave.
struct LibraryLoad {
  LoadProblem problem = LoadProblem::None;
  std::string folder;    // the folder it was looked for in: the program's own
  std::string function;  // FunctionMissing: the name not found
  int osCode = 0;        // OtherError (and the others, for the record): the OS's code
  std::string osText;    // and its text
  int programBits = 0;   // 32 or 64: the program's own architecture
};

class DriverLoader {
 public:
  virtual ~DriverLoader() = default;

  // Loads `library` (a row of kDriverLibraries) and looks up each of its
  // functions by the exported name its row gives. Returns the library's
  // functions, which stay valid as long as the loader; nullptr when it
  // cannot be used, with `load` saying why. Shows nothing: every problem
  // is the caller's to report.
  virtual ScannerDriver* Load(const DriverLibraryInfo& library, LibraryLoad& load) = 0;
};

// The loader of this platform: on Windows the DLLs from the program's own
// folder (or the system folder), natively the simulated drivers linked in.
DriverLoader& SystemDriverLoader();
