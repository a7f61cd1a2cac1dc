// The program-long state of wedgelog: the export file, the records it has
// not taken yet, and the start and end of the program.
#include "program.h"

#include <string>

namespace wedgelog {

Program::Program(std::string_view firstParameter, OsFile& os)
    : parameter1(firstParameter), bcf([this] { return glo.bestand.ClippedString(); }, kRecordWidth, os) {}

int Program::WriteUnwritten() {
  std::size_t taken = 0;
  int code = 0;
  while (taken < unwritten.size() && code == 0) {
    code = bcf.Add(unwritten[taken].View());
    if (code != 0) break;
    ++taken;  // in the file's buffer now: the write-out retries it if it must
    code = bcf.WriteOut();
  }
  unwritten.erase(unwritten.begin(), unwritten.begin() + static_cast<std::ptrdiff_t>(taken));
  return code;
}

ExportLoss Program::FinishExportFile() {
  ExportLoss loss;
  // The name was set by the first attempt to open: there are unwritten
  // records only after one.
  if (!unwritten.empty() && !bcf.IsOpen()) {
    loss.code = CreateAndOpen(bcf);
  }
  if (bcf.IsOpen()) {
    if (const int code = WriteUnwritten(); code != 0) loss.code = code;
    // A failed close cuts the file back to its last whole line: every line
    // still buffered is then not in the file.
    std::size_t buffered = bcf.BufferedLines();
    if (const int code = bcf.Close(); code != 0) {
      loss.records += buffered;
      if (loss.code == 0) loss.code = code;
    }
  }
  loss.records += unwritten.size();
  unwritten.clear();
  return loss;
}

void RunWedgeProgram(std::string_view firstParameter, SettingsFile& settings, WedgeDesktop& desktop, OsFile& files,
                     RunLock& locks) {
  Program program(firstParameter, files);
  const std::string lock = ExportFileLock(program.parameter1, files);
  // Two windows on one file would both take the collector's lines, and the
  // second could not open the file. A lock that cannot be made at all does
  // not stop the transfer: the file's sharing still keeps a second writer out.
  if (locks.Take(lock) == kRunLockHeldElsewhere) {
    desktop.ShowRunningWindow(lock);
    return;
  }
  settings.Open("");
  desktop.RunCaptureWindow(program, lock);
  EndProgram(program, settings, desktop);
  locks.Release(lock);
}

std::string ExportFileLock(const FixedText<255>& parameter1, OsFile& files) {
  const std::string name = ExportFileName(parameter1).ClippedString();
  std::string fullPath;
  if (files.FullPath(name, &fullPath) != 0) fullPath = name;
  return "wedgelog " + fullPath;
}

FixedText<255> ExportFileName(const FixedText<255>& parameter1) {
  return parameter1.IsBlank() ? FixedText<255>(kDefaultExportFile) : parameter1;
}

void EndProgram(Program& program, SettingsFile& settings, MessageBoxes& boxes) {
  ExportLoss loss = program.FinishExportFile();
  // Only the bookkeeping section is written here: nothing of the transfer
  // is lost when it fails, so it is not reported.
  static_cast<void>(settings.Close());
  if (loss.code == 0 && loss.records == 0) return;
  std::string text = ExportFileMessage(program.glo.bestand, msg::kNotSaved, loss.code);
  text += msg::kRecordsNotSaved;
  text += NumberText(static_cast<long long>(loss.records));
  boxes.ShowMessage(text, msg::kWedgeCaption, MessageIcon::Error);
}

std::string ExportFileMessage(const FixedText<255>& bestand, std::string_view failure, int code) {
  std::string text = msg::kCannotOpenFile;
  text += bestand.Clipped();
  text += failure;
  text += NumberText(code);
  text += msg::kErrorCodeEnd;
  text += Clip(ErrorTextFor(code));
  return text;
}

int CreateAndOpen(TextFile& bcf) {
  // Create fails while another program has the file open, even when that
  // program lets others write (the consuming application reading the old
  // export): an Open would then succeed and add this run's records behind
  // the old ones, which the consuming application would book twice.
  if (const int code = bcf.Create(); code != 0) return code;
  return bcf.Open(kReadWriteDenyWrite);
}

}  // namespace wedgelog
