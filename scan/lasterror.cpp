// Writing LastError, and the texts of the box that reports a refused write.
#include "lasterror.h"

#include "scanmessages.h"
#include "scansettings.h"
#include "textfile.h"

int WriteLastError(SettingsFile& settings, std::int32_t value) {
  return settings.Write(kScannerSection, "LastError", static_cast<long long>(value));
}

// The code appears twice, as its number and as ErrorTextFor's text, followed by the file's path,
// the run's summary and the warning.
std::string LastErrorNotWrittenMessage(int code, std::string_view settingsPath, std::string_view runSummary) {
  return msg::kLastErrorNotWritten + NumberText(code) + " (" + ErrorTextFor(code) + ")" + msg::kLastErrorFile +
         std::string(settingsPath) + std::string(runSummary) + msg::kDoNotErase;
}

std::string DownloadSummary(std::int32_t readResult, bool exportComplete) {
  // A result of 0 or below gives the nothing-read text with that result, such as -102.
  if (readResult <= 0) return msg::kNothingRead + NumberText(readResult);
  return msg::kBarcodesRead + NumberText(readResult) + (exportComplete ? msg::kExportComplete : msg::kExportIncomplete);
}

std::string DeleteSummary(std::int32_t result) {
  if (result == 0) return msg::kScannerErased;
  return msg::kScannerNotErased + NumberText(result);
}

// A negative driver code is kept; 0 or a positive code becomes kLastErrorIncomplete: 1 gives -100,
// -3 stays -3.
std::int32_t NotErasedResult(std::int32_t code) { return code < 0 ? code : kLastErrorIncomplete; }
