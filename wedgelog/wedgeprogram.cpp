// wedgelog's start and end.
#include "wedgeprogram.h"

#include "textfile.h"
#include "wedgemessages.h"

namespace wedgelog {

WedgeOptions ReadWedgeOptions(const CommandLine& commandLine) {
  WedgeOptions options;
  const std::string parameter1 = commandLine.Parameter(1);
  if (ClippedLength(parameter1) > FixedText<255>::kWidth) {
    options.refusedName = std::string(Clip(parameter1));
  } else if (!IsBlank(parameter1)) {
    options.exportFile = parameter1;
  }
  return options;
}

int RunWedgeProgram(const WedgeServices& services) {
  const WedgeOptions options = ReadWedgeOptions(services.commandLine);
  // Cut to its field, the name would be another file's: the records would
  // go where the consuming application does not look for them.
  if (!options.refusedName.empty()) {
    std::string text = msg::kCannotOpenFile + options.refusedName + msg::kNotOpened + NumberText(kInvalidFilename) +
                       msg::kErrorCodeEnd + ErrorTextFor(kInvalidFilename) + msg::kNameTooLong;
    services.desktop.ShowMessage(text, msg::kWedgeCaption, MessageIcon::Error);
    return 0;
  }
  const std::string lock = ExportFileLock(options.exportFile, services.os);
  // Two windows on one file would both take the collector's lines, and the
  // second could not open the file. A lock that cannot be made at all does
  // not stop the transfer: the file's sharing still keeps a second writer out.
  if (services.runLock.Take(lock) == kRunLockHeldElsewhere) {
    services.desktop.ShowRunningWindow(lock);
    return 0;
  }
  services.settings.Open("");
  ExportFile exportFile(services.os);
  services.desktop.RunCaptureWindow(options, exportFile, services.clock, lock);
  EndProgram(exportFile, services.settings, services.desktop);
  services.runLock.Release(lock);
  return 0;
}

std::string ExportFileLock(const FixedText<255>& exportFile, OsFile& os) {
  const std::string name = exportFile.ClippedString();
  std::string fullPath;
  if (os.FullPath(name, &fullPath) != 0) return "wedgelog " + name;
  return FileLockName("wedgelog", fullPath, os);
}

// Keys of the collector went elsewhere during the transfer: the export is
// not whole, and only sending again makes it so.
void ReportInterruptions(const Interruptions& interrupted, MessageBoxes& boxes) {
  if (interrupted.times == 0) return;
  std::string text = msg::kInterruptedTimes;
  text += NumberText(interrupted.times);
  text += msg::kInterruptedTimesEnd;
  text += NumberText(static_cast<long long>(interrupted.articles));
  text += msg::kInterruptedSendAgain;
  boxes.ShowMessage(text, msg::kWedgeCaption, MessageIcon::Warning);
}

void EndProgram(ExportFile& exportFile, SettingsFile& settings, MessageBoxes& boxes) {
  const ExportLoss loss = exportFile.Finish();
  // Only the bookkeeping section is written here: nothing of the transfer
  // is lost when it fails, so it is not reported.
  static_cast<void>(settings.Close());
  ReportInterruptions(exportFile.Interrupted(), boxes);
  if (loss.code == 0 && loss.records == 0) return;
  std::string text = exportFile.Message(msg::kNotSaved, loss.code);
  text += msg::kRecordsNotSaved;
  text += NumberText(static_cast<long long>(loss.records));
  boxes.ShowMessage(text, msg::kWedgeCaption, MessageIcon::Error);
}

}  // namespace wedgelog
