// The run's data and its one error reporter.
#include "scanrun.h"

ScanRun::ScanRun(const ScanServices& services)
    : exportFile([this] { return std::string(glo.exportfile.View()); }, kRegelWidth, services.os),
      errorFile([] { return std::string(kErrorFileName); }, kErrRegelWidth, services.os),
      settings(services.settings),
      driver(services.driver),
      window(services.window),
      commandLine(services.commandLine),
      fileExists(services.fileExists) {}

void ScanRun::ReportError(std::string_view message) {
  if (loc.silent == 0) {
    window.ShowMessage(message, msg::kScanCaption, MessageIcon::Warning);
    return;
  }
  // The error file holds the reports of the last run that reported
  // anything; until it is open, each report tries again.
  if (loc.erropen == 0) {
    errorFile.Create();
    errorFile.Open(kReadWriteDenyWrite);
    if (ErrorCode() == 0) loc.erropen = 1;
  }
  errregel = message;
  errorFile.Add(errregel.View());
}
