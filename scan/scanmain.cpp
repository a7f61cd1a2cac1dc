// Main of scan: start, delete run, phase machine, end.
#include "scanmain.h"

#include <cstdint>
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
