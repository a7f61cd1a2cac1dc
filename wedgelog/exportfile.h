// ExportFile: wedgelog's export file and the records it has not taken yet.
// It is made empty and opened at the first record of a run (never appended
// to an earlier run's export), each record goes to the file the moment it
// is taken, and records the file refuses are kept, in order, for the next
// try and, at the end, for the count of what could not be saved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fixedtext.h"
#include "osfile.h"
#include "textfile.h"

namespace wedgelog {

// Width of the export record: the code in 24, ";", the quantity in 3.
inline constexpr std::size_t kRecordWidth = 32;

// What the end of the export file could not save: the code of the failure
// (0: none) and the records that are not in the file because of it.
struct ExportLoss {
  int code = 0;
  std::size_t records = 0;
};

// Interruptions of a transfer: the times keys of the collector may have gone
// elsewhere than the line field (another window took the activation, or a
// key reached one of the window's buttons), and the articles not written
// because of them. Lines lost whole are not counted: nobody saw them.
struct Interruptions {
  int times = 0;
  std::size_t articles = 0;
};

class ExportFile {
 public:
  explicit ExportFile(OsFile& os = SystemOsFile());
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Names the file `name` (its trailing blanks dropped), makes it empty and
  // opens it for appending. Open is not tried when the file could not be
  // made empty: an export of an earlier run is never appended to. Returns
  // 0, or the code of the Create or Open that failed.
  int CreateAndOpen(const FixedText<255>& name);

  bool IsOpen() const { return file_.IsOpen(); }

  // The name given at the last CreateAndOpen (blank before the first).
  const FixedText<255>& Name() const { return bestand_; }

  // Keeps `record` behind the records not written yet.
  void Keep(const FixedText<kRecordWidth>& record) { unwritten_.push_back(record); }

  // The records kept that the file has not taken yet.
  std::size_t Unwritten() const { return unwritten_.size(); }

  // Hands the kept records to the open file, oldest first, each written to
  // the file at once (none waits in the write buffer, so a killed process
  // cannot take it). Stops at the first record the file refuses: refused by
  // Add, it stays kept with all after it; refused only by the write-out, it
  // stays in the file's write buffer for the next write-out. Returns 0, or
  // the refusal's error code.
  int WriteUnwritten();

  // Counts an interruption of the transfer, and an article not written
  // because of one; read at the program's end for its box.
  void NoteInterruption() { ++interruptions_.times; }
  void NoteArticleNotWritten() { ++interruptions_.articles; }
  const Interruptions& Interrupted() const { return interruptions_; }

  // Asks the OS to put the file's data on disk. Returns 0 or its code.
  int Flush() { return file_.Flush(); }

  // The end of the file: records still kept get one more try (the file is
  // made and opened first when no open succeeded yet and it has a name),
  // then the file is closed, writing out the lines it holds. Returns what
  // could not be saved; afterwards the file is closed and nothing is kept,
  // so a second call does nothing.
  ExportLoss Finish();

  // The text of the file's trouble: "Kan bestand: ", the name without
  // trailing blanks, `failure` (msg::kNotOpened or msg::kNotSaved), then
  // `code` in decimal, "): " and its error text.
  std::string Message(std::string_view failure, int code) const;

 private:
  FixedText<255> bestand_;  // the file's name, set when it is first opened
  TextFile file_;
  std::vector<FixedText<kRecordWidth>> unwritten_;  // oldest first; they go before any newer record
  Interruptions interruptions_;
};

}  // namespace wedgelog
