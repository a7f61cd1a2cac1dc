// The options of the two runs that work behind the scans already booked:
//   scan.exe [exportfile] /NAGEBOEKT:<bookedfile> /KENMERK:<token>
//     downloads the scans behind the booked ones into the export file;
//   scan.exe /WISGEBOEKT:<bookedfile> /KENMERK:<token>
//     erases the scanner only when it holds exactly the booked scans.
// None begins with "/DELETE", which matches by prefix: an older scan.exe
// never takes them for an erase. The token is written to scan.ini as
// Kenmerk, so the caller knows the run was one of this scan's.
#pragma once

#include <string>
#include <string_view>

#include "cmdline.h"

inline constexpr const char* kDownloadBehindOption = "/NAGEBOEKT";
inline constexpr const char* kGuardedEraseOption = "/WISGEBOEKT";
inline constexpr const char* kKenmerkOption = "/KENMERK";

enum class BookedRun {
  None,      // none of the three options: a run as without them
  Download,  // /NAGEBOEKT
  Erase,     // /WISGEBOEKT
  Refused,   // an option given, but the run cannot go (see `refusal`)
};

// The options as the command line gives them.
struct BookedOptions {
  BookedRun run = BookedRun::None;
  std::string bookedFile;  // the name after "/NAGEBOEKT:" or "/WISGEBOEKT:"
  std::string kenmerk;     // the token after "/KENMERK:", when it is a valid one (else empty)
  std::string refusal;     // Refused: why, in Dutch, for the report
};

// Reads the options. An option is a parameter that begins with its name
// (letter case ignored) and then ":" and its value. Refused: both runs
// asked, an option given twice, an option beside "/DELETE", an option
// name without ":" after it, an empty booked file name, and /KENMERK
// missing, without a run, or not 1 to 32 letters A-Z, a-z and digits.
// The token is kept whenever it is valid, also for a refused run.
BookedOptions ReadBookedOptions(const CommandLine& commandLine);

// True when `parameter` is one of the three options (its name, letter case
// ignored, at its start): such a parameter 1 names no export file.
bool IsBookedOption(std::string_view parameter);

// True for a token Kenmerk may hold: 1 to 32 of A-Z, a-z, 0-9.
bool IsValidKenmerk(std::string_view token);
