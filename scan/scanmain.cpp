// Main of scan: start, delete run, phase machine, end.
#include "scanmain.h"

#include <cstdint>
#include <string>

#include "convertbarcodes.h"
#include "lasterror.h"
#include "scannerlink.h"
#include "scansettings.h"

namespace {

// What the start of Main leads to.
enum class StartOutcome {
  Left,       // no settings file: Main is left at once, its end does not run
  ToEnd,      // the delete run is done, or the export file was not created
  RunWindow,  // the phases run in COMWINDOW
};

class MainProcedure : public TimerHandler {
 public:
  explicit MainProcedure(const ScanServices& services) : services_(services), run_(services) {}

  void Run() {
    const StartOutcome outcome = Start();
    if (outcome == StartOutcome::Left) return;
    if (outcome == StartOutcome::RunWindow) {
      run_.loc.fase = Phase::OpenLink;
      run_.window.Run(run_.loc.window, *this);
    }
    End();
  }

 private:
  StartOutcome Start() {
    MainLocal& loc = run_.loc;
    if (!run_.settings.FileExists(kSettingsFileCheckName)) {
      // Always a box: Silent has not been read yet.
      run_.window.ShowMessage(msg::kNoSettingsFile, msg::kScanCaption, MessageIcon::Error);
      return StartOutcome::Left;
    }
    ReadSettings(run_.settings, loc);
    // Before the export file is emptied or the scanner contacted: from here
    // on a kill leaves "not finished" behind, never an earlier run's count.
    if (const int c = WriteLastError(run_.settings, kLastErrorIncomplete); c != 0) ShowLastErrorNotWritten(c, "");
    if (IsDeleteRun(run_.commandLine)) {
      deleteRun_ = true;
      DeleteRun();
      return StartOutcome::ToEnd;
    }
    run_.glo.exportfile = ExportFileName(run_.commandLine);
    if (const int c = run_.exportFile.Create(); c != 0) {
      run_.ReportError(msg::kExportNotCreated + NumberText(c));
      return StartOutcome::ToEnd;
    }
    return StartOutcome::RunWindow;
  }

  // The scanner is erased only when the clear call says so; a delete run
  // that did not erase it ends with a negative LastError, never 0.
  void DeleteRun() {
    MainLocal& loc = run_.loc;
    if (const std::int32_t init = InitScanner(run_); init != 0) {
      loc.result = NotErasedResult(init);
      return;
    }
    if (const std::int32_t cleared = ClearScanner(run_); cleared != 0) {
      run_.ReportError(msg::kClearFailed + NumberText(cleared));
      loc.result = NotErasedResult(cleared);
    }
    ResetPort(run_);
    // Written here and once more at the end. Its refusal is reported there.
    static_cast<void>(WriteLastError(run_.settings, loc.result));
  }

  // One phase per timer event. A tick that comes while a phase is still
  // running (from inside one of its message boxes) must not start another.
  void OnTimer() override {
    if (phaseRunning_) return;
    phaseRunning_ = true;
    RunPhase();
    phaseRunning_ = false;
  }

  // Each phase does its step and names the phase that follows it. A read
  // that finds no barcodes still goes through the conversion (which has
  // nothing to do) and the port reset; a read error goes straight to the end.
  void RunPhase() {
    MainLocal& loc = run_.loc;
    switch (loc.fase) {
      case Phase::OpenLink:
        ShowPhase("Bezig met fase 1 van 4");
        loc.fase = InitScanner(run_) == 0 ? Phase::ReadCount : Phase::Finish;
        break;
      case Phase::ReadCount:
        ShowPhase("Bezig met fase 2 van 4");
        loc.result = ReadScanner(run_);
        loc.fase = loc.result >= 0 ? Phase::Convert : Phase::Finish;
        break;
      case Phase::Convert:
        ShowPhase("Bezig met fase 3 van 4");
        ConvertBarcodes(run_, loc.result);
        loc.fase = Phase::ResetLink;
        break;
      case Phase::ResetLink:
        ShowPhase("Bezig met fase 4 van 4");
        ResetPort(run_);
        loc.fase = Phase::Finish;
        break;
      case Phase::Finish:
        ShowPhase("Gereed");
        loc.fase = Phase::Done;
        run_.window.RequestClose();
        break;
      case Phase::Done:
        break;  // the run is done; later ticks do nothing
    }
  }

  // The new text and the bar are on screen before the phase's work starts.
  void ShowPhase(const char* prompt) {
    run_.window.SetPrompt(prompt);
    run_.window.Redraw(static_cast<std::uint8_t>(run_.loc.fase));
  }

  // The run's true result replaces the mark of its start, now that the
  // export file is complete and closed. LastError tells the consuming
  // application whether it may book the export file and erase the scanner:
  // the number read only when every line reached the export file.
  void End() {
    const std::int32_t lastError = run_.exportIncomplete ? kLastErrorIncomplete : run_.loc.result;
    if (const int c = WriteLastError(run_.settings, lastError); c != 0) {
      ShowLastErrorNotWritten(c, deleteRun_ ? DeleteSummary(lastError)
                                            : DownloadSummary(run_.loc.result, !run_.exportIncomplete));
    }
  }

  // A box in every mode, silent included: scan.ini now holds a value that
  // does not belong to this run, and the consuming application would act
  // on it.
  void ShowLastErrorNotWritten(int code, const std::string& runSummary) {
    std::string path;
    if (services_.os.FullPath(kSettingsFileName, &path) != 0) path = kSettingsFileName;
    run_.window.ShowMessage(LastErrorNotWrittenMessage(code, path, runSummary), msg::kScanCaption,
                            MessageIcon::Error);
  }

  const ScanServices& services_;
  ScanRun run_;
  bool deleteRun_ = false;
  bool phaseRunning_ = false;
};

// The name of the lock that keeps a second scan out of this working folder.
std::string FolderLockName(OsFile& os, std::string* folder) {
  if (os.FullPath(".", folder) != 0) *folder = ".";
  return "scan " + *folder;
}

}  // namespace

void Main(const ScanServices& services) {
  MainProcedure procedure(services);
  procedure.Run();
}

int RunScanProgram(const ScanServices& services) {
  // One run per working folder: a second one (a double click, or a delete
  // run started during a download) would empty or double the export file
  // and overwrite LastError. It changes no file at all, not even scan.ini's
  // bookkeeping, and says why. A lock the OS cannot make does not stop the
  // download.
  std::string folder;
  const std::string lockName = FolderLockName(services.os, &folder);
  const int lock = services.runLock.Take(lockName);
  if (lock == kRunLockHeldElsewhere) {
    services.window.ShowMessage(msg::kAlreadyRunning + folder + msg::kAlreadyRunningEnd, msg::kScanCaption,
                                MessageIcon::Warning);
    return 0;
  }
  services.settings.Open(kSettingsFileName);
  Main(services);
  // Not reported: the run is over and has no message for it.
  static_cast<void>(services.settings.Close());
  if (lock == kRunLockTaken) services.runLock.Release(lockName);
  return 0;
}
