// The program-long state of wedgelog: the export file, the records it has
// not taken yet, and the end of the program.
#include "program.h"

#include <string>

namespace wedgelog {

Program::Program(std::string_view firstParameter, OsFile& os)
    : parameter1(firstParameter), bcf([this] { return glo.bestand.ClippedString(); }, kRecordWidth, os) {}

int Program::WriteUnwritten() {
  std::size_t taken = 0;
  while (taken < unwritten.size()) {
    bcf.Add(unwritten[taken].View());
    if (ErrorCode() != 0) break;
    ++taken;
  }
  unwritten.erase(unwritten.begin(), unwritten.begin() + static_cast<std::ptrdiff_t>(taken));
  return unwritten.empty() ? 0 : ErrorCode();
}

ExportLoss Program::FinishExportFile() {
  ExportLoss loss;
  // The name was set by the first attempt to open: there are unwritten
  // records only after one.
  if (!unwritten.empty() && !bcf.IsOpen()) {
    bcf.Create();
    bcf.Open(kReadWriteDenyWrite);
    loss.code = ErrorCode();
  }
  if (bcf.IsOpen()) {
    if (WriteUnwritten() != 0) loss.code = ErrorCode();
    // A failed close cuts the file back to its last whole line: every line
    // still buffered is then not in the file.
    std::size_t buffered = bcf.BufferedLines();
    bcf.Close();
    if (ErrorCode() != 0) {
      loss.records += buffered;
      if (loss.code == 0) loss.code = ErrorCode();
    }
  }
  loss.records += unwritten.size();
  unwritten.clear();
  return loss;
}

void EndProgram(Program& program, SettingsFile& settings, MessageBoxes& boxes) {
  ExportLoss loss = program.FinishExportFile();
  settings.Close();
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

std::string ExportFileMessage(const FixedText<255>& bestand, std::string_view failure) {
  return ExportFileMessage(bestand, failure, ErrorCode());
}

}  // namespace wedgelog
