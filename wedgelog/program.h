// The state wedgelog keeps from program start to program end: its global
// GLO:BESTAND, the first command-line parameter, the export file BCF with the
// records it has not taken yet; the program's start, one run per export
// file; and its end: the export file closed first, the settings after, then
// the box that reports what was lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fixedtext.h"
#include "osfile.h"
#include "runlock.h"
#include "settingsfile.h"
#include "textfile.h"
#include "wedgewindow.h"

namespace wedgelog {

// Name of the export file when the command line names none.
inline constexpr const char* kDefaultExportFile = "DCdownload.txt";

// Width of the export record BCF:REGEL.
inline constexpr std::size_t kRecordWidth = 32;

// The program's globals.
struct Globals {
  FixedText<255> bestand;  // GLO:BESTAND: name of the export file, set when it is first opened
};

// What the end of the export file could not save: the code of the failure
// (0: none) and the records that are not in the file because of it.
struct ExportLoss {
  int code = 0;
  std::size_t records = 0;
};

class Program {
 public:
  // `firstParameter` is parameter 1 of the command line (empty when there is
  // none); it is kept cut to 255 characters. The export file goes through `os`.
  explicit Program(std::string_view firstParameter, OsFile& os = SystemOsFile());
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Hands the unwritten records to the open export file, oldest first, each
  // written to the file at once (no record waits in the write buffer, so a
  // killed process cannot take it). Stops at the first record the file
  // refuses: refused by Add, it stays unwritten with all after it; refused
  // only by the write-out, it stays in the file's write buffer for the next
  // write-out. Returns 0, or the refusal's error code.
  int WriteUnwritten();

  // The end of the export file: records still unwritten get one more try
  // (the file is made and opened first when no open succeeded yet), then the
  // file is closed, writing out the lines it holds. Returns what could not
  // be saved; afterwards the file is closed and nothing is left unwritten,
  // so a second call does nothing.
  ExportLoss FinishExportFile();

  Globals glo;
  const FixedText<255> parameter1;  // the first command-line parameter
  TextFile bcf;                     // the export file, record BCF:REGEL of kRecordWidth
  // Records the export file has not taken yet, oldest first: it would not
  // open, or a write failed. They go before any newer record.
  std::vector<FixedText<kRecordWidth>> unwritten;
};

// The program from start to end, once the command line is read: a second
// wedgelog on an export file that a running one has (the same full path,
// letter case ignored) changes no file, not even the settings' bookkeeping:
// it brings the running window to the front and ends. Otherwise the settings
// are opened, the capture window runs on `desktop` until it closes, and
// EndProgram follows. The export file goes through `files`, the run's lock
// through `locks`.
void RunWedgeProgram(std::string_view firstParameter, SettingsFile& settings, WedgeDesktop& desktop, OsFile& files,
                     RunLock& locks);

// The name of the run lock of the export file named by `parameter1`:
// "wedgelog " and the file's full path (its name as given when it has none,
// being too long, say).
std::string ExportFileLock(const FixedText<255>& parameter1, OsFile& files);

// The export file's name: `parameter1`, or kDefaultExportFile when it is blank.
FixedText<255> ExportFileName(const FixedText<255>& parameter1);

// The program end after the window has gone: the export file is written out
// and closed first, so the records typed are on disk whatever happens next;
// then the settings are closed. When records could not be saved, the box
// "Kan bestand: <name> Niet opslaan!|Fout (<code>): <text>|" with the number
// of records not saved comes last, through `boxes`.
void EndProgram(Program& program, SettingsFile& settings, MessageBoxes& boxes);

// The text of the export file's trouble: "Kan bestand: ", the name without
// trailing spaces, `failure` (msg::kNotOpened or msg::kNotSaved), then `code`
// in decimal, "): " and its error text.
std::string ExportFileMessage(const FixedText<255>& bestand, std::string_view failure, int code);

// Makes (or empties) the export file and opens it for appending. Open is
// not tried when the file could not be made empty: an export of an earlier
// run is never appended to. Returns 0, or the code of the Create or Open
// that failed.
int CreateAndOpen(TextFile& bcf);

}  // namespace wedgelog
