// Main of scan: start, delete run, phase machine, end.
#include "scanmain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bookedrun.h"
#include "convertbarcodes.h"
#include "deliveryrun.h"
#include "lasterror.h"
#include "reporterror.h"
#include "scanmessages.h"
#include "scannerlink.h"
#include "scansettings.h"
#include "textfile.h"

namespace {

// The phases of a run, in the order the timer drives them. The value is
// what the progress bar shows (range 0 to 5).
enum class Phase : std::uint8_t {
  Done = 0,       // after "Gereed": later timer events do nothing
  OpenLink = 1,   // "Bezig met fase 1 van 4": open the link, probing the ports
  ReadCount = 2,  // "Bezig met fase 2 van 4": read the number of barcodes
  Convert = 3,    // "Bezig met fase 3 van 4": fetch the records, write the export file
  ResetLink = 4,  // "Bezig met fase 4 van 4": reset the port
  Finish = 5,     // "Gereed": close the window
};

// What the start of Main leads to.
enum class StartOutcome {
  Left,       // no settings file, or it refused the mark: Main is left at once, its end does not run
  ToEnd,      // the delete run is done, or the export file was not created
  RunWindow,  // the phases run in the progress window
};

// Main and the state that outlives one step of the run: the settings read
// at the start, the export file, the reporter, the open link, the phase
// and the result that becomes LastError. Each step gets the few of these
// it uses and returns what it produced.
class MainProcedure : public TimerHandler {
 public:
  MainProcedure(const ScanServices& services, const ScanOptions& options)
      : services_(services),
        options_(options.booked),
        delivery_(options.delivery),
        deleteRun_(options.deleteRun),
        exportParameter_(options.exportFile),
        exportFileName_(options.exportFile),
        exportFile_([this] { return std::string(exportFileName_.View()); }, kRegelWidth, services.os) {}

  void Run() {
    const StartOutcome outcome = Start();
    if (outcome == StartOutcome::Left) return;
    if (outcome == StartOutcome::RunWindow) {
      fase_ = Phase::OpenLink;
      services_.window.Run(settings_.window, *this);
    }
    End();
  }

 private:
  StartOutcome Start() {
    if (!services_.settings.FileExists(kSettingsFileCheckName)) {
      // Always a box: Silent has not been read yet.
      services_.window.ShowMessage(msg::kNoSettingsFile, msg::kScanCaption, MessageIcon::Error);
      return StartOutcome::Left;
    }
    settings_ = ReadScanSettings(services_.settings);
    report_ = std::make_unique<ErrorReporter>(settings_.silent, services_.window, services_.os);
    // Before the export file is emptied or the scanner contacted: from here
    // on a kill leaves "not finished" behind, never an earlier run's count.
    // When scan.ini refuses the mark, it keeps an earlier run's value, which
    // this run could not replace at its end either: nothing is done, so no
    // export file is made beside that value (the consuming side books only
    // an export this run made) and the scanner is neither read nor erased.
    if (const int c = WriteLastError(services_.settings, kLastErrorIncomplete); c != 0) {
      ShowLastErrorNotWritten(c, msg::kNothingDone);
      return StartOutcome::Left;
    }
    if (delivery_.given || !delivery_.refusal.empty()) return StartDelivery();
    // A run behind the booked scans first says whose it is (Kenmerk), then
    // reads its booked file: a refused run does nothing more.
    if (options_.run != BookedRun::None) {
      if (!WriteKenmerk()) return StartOutcome::Left;
      if (!RefuseBookedAfterDelivery() || !LoadBooked()) {
        result_ = kLastErrorRefused;
        return StartOutcome::ToEnd;
      }
    }
    if (!deleteRun_ && options_.run != BookedRun::Erase && !ExportNameUsable()) return StartOutcome::ToEnd;
    // Before the export file is emptied: a library that cannot be used
    // leaves the earlier export as it is, and LastError at -100.
    if (!LoadLink()) return StartOutcome::ToEnd;
    if (deleteRun_) {
      result_ = DeleteRun();
      return StartOutcome::ToEnd;
    }
    if (options_.run == BookedRun::Erase) {
      result_ = GuardedEraseRun();
      return StartOutcome::ToEnd;
    }
    if (const int c = exportFile_.Create(); c != 0) {
      report_->ReportError(msg::kExportNotCreated + NumberText(c));
      result_ = kLastErrorExportNotMade;
      return StartOutcome::ToEnd;
    }
    return StartOutcome::RunWindow;
  }

  // 45 when parameter 1 does not fit whole in the export file's name (it is
  // refused, never cut to another name) or its full path is 260 characters
  // or more; 0 when the name can be tried.
  int ExportNameProblem() {
    const std::string& name = exportParameter_;
    if (name.find_last_not_of(' ') + 1 > exportFileName_.kWidth) return kInvalidFilename;
    std::string path;
    return services_.os.FullPath(exportFileName_.ClippedString(), &path);
  }

  // The start of the delivery run, after the -100 mark: a refused command
  // line ends here (-105); Levering is emptied, so no earlier run's number
  // stands beside this run's LastError (an older scan.exe after this one
  // leaves it empty too); the state is read and the number passed taken
  // (DeliveryRun::Acknowledge); the export file's name is checked and the
  // driver library loaded. The export file is not touched: a delivery
  // replaces it whole at the end.
  StartOutcome StartDelivery() {
    if (!delivery_.refusal.empty()) {
      report_->ReportError(delivery_.refusal + msg::kNothingDone);
      result_ = kLastErrorRefused;
      return StartOutcome::ToEnd;
    }
    if (const int c = services_.settings.Write(kScannerSection, kLeveringKey, ""); c != 0) {
      ShowSettingNotWritten(kLeveringKey, c, msg::kNothingDone);
      return StartOutcome::Left;
    }
    deliveryRun_ = std::make_unique<DeliveryRun>(delivery_, services_.os, *report_);
    if (const std::int32_t c = deliveryRun_->Acknowledge(exportFileName_.ClippedString()); c != 0) {
      result_ = c;
      return StartOutcome::ToEnd;
    }
    if (!ExportNameUsable() || !LoadLink()) return StartOutcome::ToEnd;
    return StartOutcome::RunWindow;
  }

  // An export file that cannot be named is known before the driver library
  // is loaded: the run ends with its own code (-101, reported), the scanner
  // untouched. False then.
  bool ExportNameUsable() {
    const int c = ExportNameProblem();
    if (c == 0) return true;
    report_->ReportError(msg::kExportNotCreated + NumberText(c));
    result_ = kLastErrorExportNotMade;
    return false;
  }

  // The runs behind the booked scans belong to the integrations before the
  // delivery run: once this folder has a delivery state, they are refused
  // (-105), so the two bookkeepings never both erase. False then.
  bool RefuseBookedAfterDelivery() {
    DeliveryState state;
    int code = 0;
    const StateRead read = ReadDeliveryState(services_.os, kDeliveryStateFile, &state, &code);
    if (read == StateRead::Missing) return true;
    std::string path;
    if (services_.os.FullPath(kDeliveryStateFile, &path) != 0) path = kDeliveryStateFile;
    if (read == StateRead::Failed) {
      report_->ReportError(msg::kStateNotRead + path + msg::kStateCode + NumberText(code) + " (" +
                           ErrorTextFor(code) + ")" + msg::kNothingDone);
    } else {
      report_->ReportError(msg::kBookedAfterDelivery + path + msg::kBookedAfterDeliveryEnd + msg::kNothingDone);
    }
    return false;
  }

  // Writes the run's token as Kenmerk, when it is a valid one: the caller
  // trusts LastError (and Records) only beside its own token, so a scan.exe
  // that does not know the options is told from one that refused them. A
  // refused write is shown in a box in every mode, and the run does nothing
  // (LastError stays -100). False then.
  bool WriteKenmerk() {
    if (options_.kenmerk.empty()) return true;
    const int c = services_.settings.Write(kScannerSection, kKenmerkKey, options_.kenmerk);
    if (c != 0) ShowSettingNotWritten(kKenmerkKey, c, msg::kNothingDone);
    return c == 0;
  }

  // Reads the booked file, or reports why the run is refused (-105); false
  // then. Nothing is done before: no driver call, no export file.
  bool LoadBooked() {
    std::string refusal = options_.refusal;
    if (refusal.empty()) {
      refusal = LoadBookedBlocks(options_, exportFileName_.ClippedString(), services_.os, &booked_);
    }
    if (refusal.empty()) return true;
    report_->ReportError(refusal + msg::kNothingDone);
    return false;
  }

  // The guarded erase: the link opened as for a delete run, then the
  // scanner read and erased only when it holds exactly the booked scans.
  std::int32_t GuardedEraseRun() {
    if (const std::int32_t init = OpenLink(); init != 0) return NotErasedResult(init);
    const BookedRunResult erased = GuardedErase(*link_, booked_, *report_);
    recordsRead_ = erased.recordsRead;
    return erased.lastError;
  }

  // Loads the configured model's driver library (no other) and makes its
  // link. False when the library cannot be used (reported; the result is
  // then -100). A model code that is none of the known ones loads nothing:
  // InitScanner reports it.
  bool LoadLink() {
    const ScannerModel* model = FindScannerModel(settings_.device.View());
    if (!model) return true;
    link_ = LoadScannerLink(*model, services_.drivers, *report_);
    if (link_ == nullptr) result_ = kLastErrorIncomplete;
    return link_ != nullptr;
  }

  // Opens the link on the configured port; a port the probe found is
  // stored, so the next run uses it first. Returns InitScanner's result.
  std::int32_t OpenLink() {
    const OpenedLink opened = InitScanner(link_.get(), settings_.port, services_.window, *report_);
    if (opened.probed) WritePort(services_.settings, opened.port);
    return opened.result;
  }

  // The scanner is erased only when the clear call says so; a delete run
  // that did not erase it ends with a negative LastError, never 0. Returns
  // the run's result.
  std::int32_t DeleteRun() {
    if (const std::int32_t init = OpenLink(); init != 0) return NotErasedResult(init);
    std::int32_t result = 0;
    if (const std::int32_t cleared = ClearScanner(*link_); cleared != 0) {
      report_->ReportError(msg::kClearFailed + NumberText(cleared));
      result = NotErasedResult(cleared);
    }
    ResetPort(*link_, *report_);
    // Written here and once more at the end. Its refusal is reported there.
    static_cast<void>(WriteLastError(services_.settings, result));
    return result;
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
    switch (fase_) {
      case Phase::OpenLink:
        ShowPhase(msg::kPhase1);
        if (OpenLink() == 0) {
          fase_ = Phase::ReadCount;
        } else {
          result_ = kLastErrorNoScanner;  // the scanner may hold scans: never "no barcodes"
          fase_ = Phase::Finish;
        }
        break;
      case Phase::ReadCount:
        ShowPhase(msg::kPhase2);
        result_ = ReadScanner(*link_, *report_, deliveryRun_ == nullptr);
        fase_ = result_ >= 0 ? Phase::Convert : Phase::Finish;
        break;
      case Phase::Convert:
        ShowPhase(msg::kPhase3);
        if (deliveryRun_) {
          result_ = Deliver();
        } else if (options_.run == BookedRun::Download) {
          const BookedRunResult behind = DownloadBehindBooked(*link_, result_, booked_, exportFile_, *report_);
          recordsRead_ = behind.recordsRead;
          result_ = behind.lastError;
        } else {
          exportComplete_ = ConvertBarcodes(*link_, result_, exportFile_, *report_).complete;
        }
        fase_ = Phase::ResetLink;
        break;
      case Phase::ResetLink:
        ShowPhase(msg::kPhase4);
        ResetPort(*link_, *report_);
        fase_ = Phase::Finish;
        break;
      case Phase::Finish:
        ShowPhase(msg::kDone);
        fase_ = Phase::Done;
        services_.window.RequestClose();
        break;
      case Phase::Done:
        break;  // the run is done; later ticks do nothing
    }
  }

  // The delivery run's conversion phase, into the export file's full path.
  std::int32_t Deliver() {
    std::string exportPath;
    if (const int c = services_.os.FullPath(exportFileName_.ClippedString(), &exportPath); c != 0) {
      report_->ReportError(msg::kExportNotCreated + NumberText(c));
      return kLastErrorExportNotMade;
    }
    return deliveryRun_->Deliver(*link_, result_, exportPath);
  }

  // The new text and the bar are on screen before the phase's work starts.
  void ShowPhase(const char* prompt) {
    services_.window.SetPrompt(prompt);
    services_.window.Redraw(static_cast<std::uint8_t>(fase_));
  }

  // The run's true result replaces the mark of its start, now that the
  // export file is complete and closed. LastError tells the consuming
  // application whether it may book the export file and erase the scanner:
  // the number read only when every line reached the export file.
  void End() {
    if (deliveryRun_ || !delivery_.refusal.empty()) {
      EndDelivery();
      return;
    }
    std::int32_t lastError = exportComplete_ ? result_ : kLastErrorIncomplete;
    // A download behind the booked scans that never read the scanner has no
    // record count: its caller must not take a 0 for "nothing new" beside an
    // older Records. (An export not made or no scanner on any port already
    // ended with its own negative code, which stands.)
    if (options_.run == BookedRun::Download && recordsRead_ < 0 && lastError >= 0) lastError = kLastErrorIncomplete;
    // An option run's record count goes before its result, so a result
    // has the Records of its own run beside it. Without them the caller
    // cannot book a download's range: a refused write leaves -100 then. A
    // guarded erase's result stands (the scanner is erased or not).
    if (recordsRead_ >= 0) {
      if (const int c = services_.settings.Write(kScannerSection, kRecordsKey, static_cast<long long>(recordsRead_));
          c != 0) {
        ShowSettingNotWritten(kRecordsKey, c, std::string());
        if (options_.run == BookedRun::Download) lastError = kLastErrorIncomplete;
      }
    }
    if (const int c = WriteLastError(services_.settings, lastError); c != 0) {
      ShowLastErrorNotWritten(c, deleteRun_ ? DeleteSummary(lastError) : DownloadSummary(result_, exportComplete_));
    }
  }

  // The delivery run's end: Meldingen (the lines this run put into
  // Scan_error.txt), then Levering when the export file holds a delivery,
  // then LastError, always last. Levering refused: LastError stays -100.
  void EndDelivery() {
    std::int32_t lastError = result_;
    if (const int c = services_.settings.Write(kScannerSection, kMeldingenKey, report_->LinesWritten()); c != 0) {
      ShowSettingNotWritten(kMeldingenKey, c, std::string());
    }
    if (lastError > 0) {
      if (const int c = services_.settings.Write(kScannerSection, kLeveringKey, deliveryRun_->Levering()); c != 0) {
        ShowSettingNotWritten(kLeveringKey, c, std::string());
        lastError = kLastErrorIncomplete;
      }
    }
    if (const int c = WriteLastError(services_.settings, lastError); c != 0) {
      ShowLastErrorNotWritten(c, std::string());
    }
  }

  // A box in every mode, silent included: scan.ini now holds a value that
  // does not belong to this run, and the consuming application would act
  // on it.
  void ShowLastErrorNotWritten(int code, const std::string& runSummary) {
    if (QuietDelivery()) {
      report_->ReportError(LastErrorNotWrittenMessage(code, SettingsPath(), runSummary));
      return;
    }
    std::string path;
    if (services_.os.FullPath(kSettingsFileName, &path) != 0) path = kSettingsFileName;
    std::string inTheWay = services_.settings.SideFileInTheWay();
    if (!inTheWay.empty() && services_.os.FullPath(inTheWay, &inTheWay) == 0) {
      path += msg::kInTheWay + inTheWay;
    }
    services_.window.ShowMessage(LastErrorNotWrittenMessage(code, path, runSummary), msg::kScanCaption,
                                 MessageIcon::Error);
  }

  // The box for a refused write of Kenmerk or Records, in every mode.
  void ShowSettingNotWritten(const char* key, int code, const std::string& runSummary) {
    const std::string text = std::string(key) + msg::kSettingNotWritten + NumberText(code) + " (" +
                             ErrorTextFor(code) + ")" + msg::kLastErrorFile + SettingsPath() + runSummary +
                             msg::kDoNotErase;
    if (QuietDelivery()) {
      report_->ReportError(text);
      return;
    }
    services_.window.ShowMessage(text, msg::kScanCaption, MessageIcon::Error);
  }

  // A delivery run with Silent set: its refused settings writes become
  // lines of Scan_error.txt, no box. The till learns of them by what
  // scan.ini still says (a -100, or the earlier run's LastError and
  // Levering, whose export file this run left as it was).
  bool QuietDelivery() const { return delivery_.given && settings_.silent && report_ != nullptr; }

  std::string SettingsPath() const {
    std::string path;
    if (services_.os.FullPath(kSettingsFileName, &path) != 0) path = kSettingsFileName;
    return path;
  }

  const ScanServices& services_;
  const BookedOptions options_;             // /NAGEBOEKT, /WISGEBOEKT, /KENMERK
  const DeliveryOptions delivery_;          // /GELEVERD, /NIETGEWIST, /WELGEWIST
  std::unique_ptr<DeliveryRun> deliveryRun_;  // the delivery run, once its state is read
  const bool deleteRun_;
  const std::string exportParameter_;       // parameter 1 or "DOWNLOAD.TXT", uncut
  std::vector<BookedBlock> booked_;         // the booked file's blocks, of an option run
  std::int32_t recordsRead_ = -1;           // an option run's record count, once read
  ScanSettings settings_;
  // The export file's name, parameter 1 or "DOWNLOAD.TXT", fixed when the
  // run is made; exportFile_ opens the file of that name (and is declared
  // after it, so the name is set first).
  const FixedText<260> exportFileName_;
  TextFile exportFile_;
  std::unique_ptr<ErrorReporter> report_;  // made once Silent is read
  std::unique_ptr<ScannerLink> link_;      // the configured model's link, once its library is loaded
  Phase fase_ = Phase::Done;     // the phase the next timer event runs
  std::int32_t result_ = 0;      // the read result (a delete run's: 0 or why not erased)
  bool exportComplete_ = true;   // the export file holds every line of the download
  bool phaseRunning_ = false;
};

// The lock that keeps a second scan out of this working folder, whatever
// name the folder has there; *folder receives the folder's full path, as
// the messages name it.
std::string FolderLock(OsFile& os, std::string* folder) {
  if (os.FullPath(".", folder) != 0) *folder = ".";
  return FolderLockName("scan", *folder, os);
}

// The lock that keeps a scan of another working folder out of this run's
// export file: the name it will be made under (as Main takes it from the
// command line), in the folder the OS says it is in. *path receives its
// full path.
std::string ExportLock(const ScanOptions& options, OsFile& os, std::string* path) {
  std::string name = options.exportFile;
  name.erase(name.find_last_not_of(' ') + 1);
  if (os.FullPath(name, path) != 0) *path = name;
  return FileLockName("scan export", *path, os);
}

// The settings file's full path as the messages name it: the working
// folder and the file's name, also when that path is too long to be used.
std::string SettingsPathText(const std::string& folder) {
  return folder + "\\" + std::string(kSettingsFileName).substr(2);
}

// The run once it holds its working folder (named `folder`): the checks
// that change nothing, then the settings opened, Main, the settings closed.
void RunInFolder(const ScanServices& services, const ScanOptions& options, const std::string& folder,
                 bool quietRefusal) {
  // A settings file whose full path the file calls cannot take (260
  // characters or more: a working folder of 251 or more) is checked as the
  // export file's is: the profile calls would not write it, or would write
  // the values to files of other names. It is taken as a settings file that
  // refuses every write, before anything is changed: a box in every mode
  // (Silent cannot be read), no driver call, no file touched.
  std::string settingsPath;
  if (const int c = services.os.FullPath(kSettingsFileName, &settingsPath); c != 0) {
    services.window.ShowMessage(LastErrorNotWrittenMessage(c, SettingsPathText(folder), msg::kNothingDone),
                                msg::kScanCaption, MessageIcon::Error);
    return;
  }
  // One writer per export file: a scan in another working folder (or the
  // same folder under another name) writing the same file is kept out as a
  // second scan in the same folder is. A delete run and a guarded erase
  // write no export file.
  std::string exportPath;
  std::string exportLock;
  int exportLockTaken = kRunLockHeldElsewhere;
  if (!options.deleteRun && options.booked.run != BookedRun::Erase) {
    exportLock = ExportLock(options, services.os, &exportPath);
    exportLockTaken = services.runLock.Take(exportLock);
    if (exportLockTaken == kRunLockHeldElsewhere) {
      if (!quietRefusal) {
        services.window.ShowMessage(msg::kExportInUse + exportPath + msg::kAlreadyRunningEnd, msg::kScanCaption,
                                    MessageIcon::Warning);
      }
      return;
    }
  }
  services.settings.Open(kSettingsFileName);
  MainProcedure procedure(services, options);
  procedure.Run();
  // Not reported: the run is over and has no message for it.
  static_cast<void>(services.settings.Close());
  if (exportLockTaken == kRunLockTaken) services.runLock.Release(exportLock);
}

// A delivery run with Silent set shows no box for a start it refuses
// because another scan runs (the till reads that run's LastError): only
// the settings are read for it, nothing is written.
bool QuietRefusal(const ScanServices& services, const ScanOptions& options) {
  if (!options.delivery.given || !services.settings.FileExists(kSettingsFileCheckName)) return false;
  services.settings.Open(kSettingsFileName);
  return ReadScanSettings(services.settings).silent;
}

}  // namespace

void Main(const ScanServices& services) {
  MainProcedure procedure(services, ReadScanOptions(services.commandLine));
  procedure.Run();
}

int RunScanProgram(const ScanServices& services) {
  // One run per working folder: a second one (a double click, or a delete
  // run started during a download) would empty or double the export file
  // and overwrite LastError. It changes no file at all, not even scan.ini's
  // bookkeeping, and says why. A lock the OS cannot make does not stop the
  // download.
  const ScanOptions options = ReadScanOptions(services.commandLine);
  std::string folder;
  const std::string folderLock = FolderLock(services.os, &folder);
  const int lock = services.runLock.Take(folderLock);
  const bool quietRefusal = QuietRefusal(services, options);
  if (lock == kRunLockHeldElsewhere) {
    if (!quietRefusal) {
      services.window.ShowMessage(msg::kAlreadyRunning + folder + msg::kAlreadyRunningEnd, msg::kScanCaption,
                                  MessageIcon::Warning);
    }
    return 0;
  }
  RunInFolder(services, options, folder, quietRefusal);
  if (lock == kRunLockTaken) services.runLock.Release(folderLock);
  return 0;
}
