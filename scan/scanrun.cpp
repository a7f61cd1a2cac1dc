// The run's data and its one error reporter.
#include "scanrun.h"

ScanRun::ScanRun(const ScanServices& services)
    : exportFile([this] { return std::string(glo.exportfile.View()); }, kRegelWidth, services.os),
      errorFile([] { return std::string(kErrorFileName); }, kErrRegelWidth, services.os),
      settings(services.settings),
      driver(services.driver),
      window(services.window),
      commandLine(services.commandLine) {}

void ScanRun::ReportError(std::string_view message) {
  if (loc.silent && AppendToErrorFile(message)) return;
  window.ShowMessage(message, msg::kScanCaption, MessageIcon::Warning);
}

// The error file holds the reports of the last run that reported anything:
// the first report of a run makes it afresh, later ones append. Each report
// is written out and the file closed again, so a full disk or a refused
// write is known at once. Returns true when the line is in the file.
bool ScanRun::AppendToErrorFile(std::string_view message) {
  if (!loc.erropen) {
    if (errorFile.Create() != 0) return false;
    loc.erropen = true;
  }
  if (errorFile.Open(kReadWriteDenyWrite) != 0) return false;
  errregel = message;
  const bool added = errorFile.Add(errregel.View()) == 0;
  const bool closed = errorFile.Close() == 0;
  return added && closed;
}
