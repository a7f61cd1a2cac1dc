// scan's command line, read once into one value that the run locks and
// Main both take: parameter 1 (the export file), /DELETE, and the options
//   scan.exe [exportfile] /GELEVERD:<number> [/NIETGEWIST:<code>|/WELGEWIST:<code>]
//   scan.exe [exportfile] /GELEVERD:0 /OVERNEMEN:<bookedfile>
//     the delivery run: acknowledges the delivery the till booked last and
//     delivers what the scanner holds beyond the booked scans, or erases
//     the booked scans (deliveryrun.h); the first one can take over the
//     booked file of a 1.3 integration;
//   scan.exe [exportfile] /NAGEBOEKT:<bookedfile> /KENMERK:<token>
//     downloads the scans behind the booked ones into the export file;
//   scan.exe /WISGEBOEKT:<bookedfile> /KENMERK:<token>
//     erases the scanner only when it holds exactly the booked scans.
// No option begins with "/DELETE", which matches by prefix, nor with another
// option's name, and none is the start of another: an older scan.exe never
// takes one for an erase. Option values hold letters and digits only,
// except the booked file's name: a "/" would split the parameter.
#pragma once

#include <string>
#include <string_view>

#include "cmdline.h"

inline constexpr const char* kDeleteSwitch = "/DELETE";
inline constexpr const char* kDefaultExportFile = "DOWNLOAD.TXT";
inline constexpr const char* kDeliveredOption = "/GELEVERD";
inline constexpr const char* kNotErasedOption = "/NIETGEWIST";
inline constexpr const char* kErasedOption = "/WELGEWIST";
inline constexpr const char* kTakeOverOption = "/OVERNEMEN";
inline constexpr const char* kDownloadBehindOption = "/NAGEBOEKT";
inline constexpr const char* kGuardedEraseOption = "/WISGEBOEKT";
inline constexpr const char* kKenmerkOption = "/KENMERK";

enum class BookedRun {
  None,      // none of the three options: a run as without them
  Download,  // /NAGEBOEKT
  Erase,     // /WISGEBOEKT
  Refused,   // an option given, but the run cannot go (see `refusal`)
};

// The options of the runs behind the booked scans, as the command line
// gives them.
struct BookedOptions {
  BookedRun run = BookedRun::None;
  std::string bookedFile;  // the name after "/NAGEBOEKT:" or "/WISGEBOEKT:"
  std::string kenmerk;     // the token after "/KENMERK:", when it is a valid one (else empty)
  std::string refusal;     // Refused: why, in Dutch, for the report
};

// A person's answer to the one question scan cannot decide itself: an
// erase of the booked scans was cut off, and the scanner still begins with
// the same scans. The answer carries the code scan named in its message
// (the scans' count and checksum), and is taken only for that scanner.
enum class EraseAnswer {
  None,
  NotErased,  // /NIETGEWIST: these are the booked scans, the erase did not happen
  Erased,     // /WELGEWIST: the scanner was erased; these are new scans
};

// The options of the delivery run.
struct DeliveryOptions {
  bool given = false;        // /GELEVERD is on the command line
  std::string delivered;     // its number: the delivery the till booked last, "0" for none
  EraseAnswer answer = EraseAnswer::None;
  std::string answerCode;    // the code after /NIETGEWIST: or /WELGEWIST:
  std::string takeOver;      // the 1.3 booked file after /OVERNEMEN:, or empty
  std::string refusal;       // why the run cannot go, in Dutch; empty when it can
};

// The whole command line.
struct ScanOptions {
  bool deleteRun = false;  // "/DELETE" anywhere (as a prefix, letter case ignored)
  // Parameter 1, or "DOWNLOAD.TXT" when there is none (or it is blank, or
  // one of the options).
  std::string exportFile;
  BookedOptions booked;
  DeliveryOptions delivery;
};

// Reads the command line. An option is a parameter that begins with its
// name (letter case ignored) and then ":" and its value.
//
// /NAGEBOEKT, /WISGEBOEKT, /KENMERK are refused: both runs asked, an
// option given twice, an option beside "/DELETE", an option name without
// ":" after it, an empty booked file name, and /KENMERK missing, without
// a run, or not 1 to 32 letters A-Z, a-z and digits. The token is kept
// whenever it is valid, also for a refused run.
//
// /GELEVERD is refused: given twice, without ":", a number that is not 1
// to 32 letters and digits, beside "/DELETE" or an option of the runs
// behind the booked scans; /NIETGEWIST and /WELGEWIST: without
// /GELEVERD, both, twice, or a code that is not 1 to 32 letters and digits;
// /OVERNEMEN: without /GELEVERD:0, twice, without ":" or a file name, or
// beside an answer.
ScanOptions ReadScanOptions(const CommandLine& commandLine);

// True when `parameter` is one of the options (its name, letter case
// ignored, at its start): such a parameter 1 names no export file.
bool IsScanOption(std::string_view parameter);

// True for a token Kenmerk, a delivery number or an answer's code may
// hold: 1 to 32 of A-Z, a-z, 0-9.
bool IsValidKenmerk(std::string_view token);
