// wedgelog's export file and the records it has not taken yet.
#include "exportfile.h"

#include "wedgemessages.h"

namespace wedgelog {

ExportFile::ExportFile(OsFile& os) : file_([this] { return bestand_.ClippedString(); }, kRecordWidth, os) {}

int ExportFile::CreateAndOpen(const FixedText<255>& name) {
  bestand_ = name;
  // Create fails while another program has the file open, even when that
  // program lets others write (the consuming application reading the old
  // export): an Open would then succeed and add this run's records behind
  // the old ones, which the consuming application would book twice.
  if (const int code = file_.Create(); code != 0) return code;
  return file_.Open(kReadWriteDenyWrite);
}

int ExportFile::WriteUnwritten() {
  std::size_t taken = 0;
  int code = 0;
  while (taken < unwritten_.size() && code == 0) {
    code = file_.Add(unwritten_[taken].View());
    if (code != 0) break;
    ++taken;  // in the file's buffer now: the write-out retries it if it must
    code = file_.WriteOut();
  }
  unwritten_.erase(unwritten_.begin(), unwritten_.begin() + static_cast<std::ptrdiff_t>(taken));
  return code;
}

ExportLoss ExportFile::Finish() {
  ExportLoss loss;
  // The name was set by the first attempt to open: there are kept records
  // only after one.
  if (!unwritten_.empty() && !file_.IsOpen()) loss.code = CreateAndOpen(bestand_);
  if (file_.IsOpen()) {
    if (const int code = WriteUnwritten(); code != 0) loss.code = code;
    // A failed close cuts the file back to its last whole line: every line
    // still buffered is then not in the file.
    const std::size_t buffered = file_.BufferedLines();
    if (const int code = file_.Close(); code != 0) {
      loss.records += buffered;
      if (loss.code == 0) loss.code = code;
    }
  }
  loss.records += unwritten_.size();
  unwritten_.clear();
  return loss;
}

std::string ExportFile::Message(std::string_view failure, int code) const {
  std::string text = msg::kCannotOpenFile;
  text += bestand_.Clipped();
  text += failure;
  text += NumberText(code);
  text += msg::kErrorCodeEnd;
  text += Clip(ErrorTextFor(code));
  return text;
}

}  // namespace wedgelog
