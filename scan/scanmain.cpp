// Main of scan: start, delete run, phase machine, end.
#include "scanmain.h"

#include <string>

#include "convertbarcodes.h"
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
  explicit MainProcedure(const ScanServices& services) : run_(services) {}

  void Run() {
    const StartOutcome outcome = Start();
    if (outcome == StartOutcome::Left) return;
    if (outcome == StartOutcome::RunWindow) {
      run_.loc.fase = 1;
      run_.window.Run(run_.loc.window != 0, *this);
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
    if (IsDeleteRun(run_.commandLine)) {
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

  void DeleteRun() {
    if (InitScanner(run_) != 0) return;
    ClearScanner(run_);
    ResetPort(run_);
    WriteLastError(run_.settings, run_.loc);
  }

  // One phase per timer event. A tick that comes while a phase is still
  // running (from inside one of its message boxes) must not start another.
  void OnTimer() override {
    if (phaseRunning_) return;
    phaseRunning_ = true;
    RunPhase();
    phaseRunning_ = false;
  }

  void RunPhase() {
    MainLocal& loc = run_.loc;
    switch (loc.fase) {
      case 1:
        ShowPhase("Bezig met fase 1 van 4");
        loc.fase = InitScanner(run_) == 0 ? 2 : 5;
        break;
      case 2:
        ShowPhase("Bezig met fase 2 van 4");
        loc.fase = ReadScanner(run_) == 0 ? 3 : 5;
        break;
      case 3:
        ShowPhase("Bezig met fase 3 van 4");
        ConvertBarcodes(run_);
        loc.fase = 4;
        break;
      case 4:
        ShowPhase("Bezig met fase 4 van 4");
        ResetPort(run_);
        loc.fase = 5;
        break;
      case 5:
        ShowPhase("Gereed");
        loc.fase = 0;
        run_.window.RequestClose();
        break;
      default:
        break;  // 0: the run is done; later ticks do nothing
    }
  }

  // The new text and the bar are on screen before the phase's work starts.
  void ShowPhase(const char* prompt) {
    run_.window.SetPrompt(prompt);
    run_.window.Redraw(run_.loc.fase);
  }

  // LastError tells the consuming application whether it may book the
  // export file and erase the scanner: the number read only when every
  // line reached the export file.
  void End() {
    if (run_.exportIncomplete) run_.loc.result = kLastErrorExportIncomplete;
    WriteLastError(run_.settings, run_.loc);
  }

  ScanRun run_;
  bool phaseRunning_ = false;
};

}  // namespace

void Main(const ScanServices& services) {
  MainProcedure procedure(services);
  procedure.Run();
}

int RunScanProgram(const ScanServices& services) {
  services.settings.Open(kSettingsFileName);
  Main(services);
  // Not reported: the run is over and has no message for it.
  static_cast<void>(services.settings.Close());
  return 0;
}
