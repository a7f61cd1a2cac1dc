// The one error reporter of a scan run.
#include "reporterror.h"

#include <string>

#include "scanmessages.h"

ErrorReporter::ErrorReporter(bool silent, ScanWindow& window, OsFile& os)
    : silent_(silent), window_(window), errorFile_([] { return std::string(kErrorFileName); }, kErrRegelWidth, os) {}

void ErrorReporter::ReportError(std::string_view message) {
  if (silent_ && AppendToErrorFile(message)) return;
  window_.ShowMessage(message, msg::kScanCaption, MessageIcon::Warning);
}

// The error file holds the reports of the last run that reported anything:
// the first report of a run makes it afresh, later ones append. Each report
// is written out and the file closed again, so a full disk or a refused
// write is known at once. Returns true when the line is in the file.
bool ErrorReporter::AppendToErrorFile(std::string_view message) {
  if (!erropen_) {
    if (errorFile_.Create() != 0) return false;
    erropen_ = true;
  }
  if (errorFile_.Open(kReadWriteDenyWrite) != 0) return false;
  errregel_ = message;
  const bool added = errorFile_.Add(errregel_.View()) == 0;
  const bool closed = errorFile_.Close() == 0;
  if (added && closed) ++linesWritten_;
  return added && closed;
}
