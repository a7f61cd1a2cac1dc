// The program-long state of wedgelog: the export file and its closing at
// program end.
#include "program.h"

#include <string>

namespace wedgelog {

Program::Program(std::string_view firstParameter, OsFile& os)
    : parameter1(firstParameter), bcf([this] { return glo.bestand.ClippedString(); }, kRecordWidth, os) {}

void Program::CloseExportFile(MessageBoxes& boxes) {
  if (!bcf.IsOpen()) return;
  bcf.Close();
  // A failed write-out means lines never reached the file: say so, like a
  // failed open, instead of ending as if all was saved.
  if (ErrorCode() != 0) boxes.ShowMessage(ExportFileMessage(glo.bestand, msg::kNotSaved), msg::kWedgeCaption,
                                          MessageIcon::Error);
}

std::string ExportFileMessage(const FixedText<255>& bestand, std::string_view failure) {
  std::string text = msg::kCannotOpenFile;
  text += bestand.Clipped();
  text += failure;
  text += NumberText(ErrorCode());
  text += msg::kErrorCodeEnd;
  text += ErrorText();
  return text;
}

}  // namespace wedgelog
