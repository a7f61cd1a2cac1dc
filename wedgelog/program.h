// The state wedgelog keeps from program start to program end: its global
// GLO:BESTAND, the first command-line parameter and the export file BCF,
// which outlives the window and is closed only when the program ends.
#pragma once

#include <string_view>

#include "fixedtext.h"
#include "osfile.h"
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

class Program {
 public:
  // `firstParameter` is parameter 1 of the command line (empty when there is
  // none); it is kept cut to 255 characters. The export file goes through `os`.
  explicit Program(std::string_view firstParameter, OsFile& os = SystemOsFile());
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Closes the export file when this run opened it, writing out the lines it
  // still holds. When that write-out fails, shows the error box "Kan bestand:
  // <name> Niet opslaan!|Fout (<code>): <text>" through `boxes`. Does
  // nothing when the file is not open.
  void CloseExportFile(MessageBoxes& boxes);

  Globals glo;
  const FixedText<255> parameter1;  // the first command-line parameter
  TextFile bcf;                     // the export file, record BCF:REGEL of kRecordWidth
};

// The text of the export file's error box: "Kan bestand: ", the name without
// trailing spaces, `failure` (msg::kNotOpened or msg::kNotSaved), then
// ErrorCode() in decimal, "): " and ErrorText().
std::string ExportFileMessage(const FixedText<255>& bestand, std::string_view failure);

}  // namespace wedgelog
