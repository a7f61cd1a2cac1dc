// wedgelog from start to end: the options read from the command line at
// the start, one run per export file, the capture window over the export
// file, and the program's end: the export file closed first, the settings
// after, then the box that reports what was lost.
#pragma once

#include <string>

#include "clock.h"
#include "cmdline.h"
#include "exportfile.h"
#include "fixedtext.h"
#include "osfile.h"
#include "runlock.h"
#include "settingsfile.h"
#include "wedgewindow.h"

namespace wedgelog {

// Name of the export file when the command line names none.
inline constexpr const char* kDefaultExportFile = "DCdownload.txt";

// What the command line sets, read once at the start.
struct WedgeOptions {
  // The export file's name: parameter 1, or kDefaultExportFile when it is
  // blank. Never cut: a longer parameter is refused (below).
  FixedText<255> exportFile = kDefaultExportFile;
  // Parameter 1 when it does not fit exportFile (more than 255 characters
  // besides trailing blanks): the run refuses it, and writes nothing under
  // another name. Empty otherwise.
  std::string refusedName;
};

// Reads the options from `commandLine`.
WedgeOptions ReadWedgeOptions(const CommandLine& commandLine);

// The outside world of one program run.
struct WedgeServices {
  SettingsFile& settings;
  WedgeDesktop& desktop;  // the capture window, another run's window, the box
  OsFile& os;
  Clock& clock;
  RunLock& runLock;
  CommandLine commandLine;
};

// The whole program. An export file name that does not fit (more than 255
// characters) is refused with a box, "Kan bestand: <name> Niet openen!|Fout
// (45): Invalid Filename|De naam is langer dan 255 tekens. Er is niets
// geschreven.", and the program ends without a window, changing no file. A
// second wedgelog on an export file that a running one has (the same file
// in the same folder, whatever names the folder has; letter case ignored)
// changes no file, not even the settings' bookkeeping: it brings the
// running window to the front and ends. Otherwise the settings manager is
// opened on the system's own initialisation file, the capture window runs
// until it closes, and EndProgram follows. Returns the exit status, always
// 0.
int RunWedgeProgram(const WedgeServices& services);

// The name of the run lock of the export file `exportFile`: FileLockName of
// "wedgelog" and the file's full path, so the identity of its folder and
// its name there; "wedgelog " and the name as given when it has no full
// path (being too long, say).
std::string ExportFileLock(const FixedText<255>& exportFile, OsFile& os);

// The program end after the window has gone: the export file is written out
// and closed first, so the records typed are on disk whatever happens next;
// then the settings are closed. When records could not be saved, the box
// "Kan bestand: <name> Niet opslaan!|Fout (<code>): <text>|Aantal niet
// opgeslagen regels: <n>" comes last, through `boxes`. Before it, when keys
// of the collector went elsewhere during the transfer, ReportInterruptions.

void EndProgram(ExportFile& exportFile, SettingsFile& settings, MessageBoxes& boxes);

// The box after interruptions, none when there were none: "Het uitlezen is
// onderbroken: toetsen zijn naar een ander venster gegaan (<times>
// keer).|Er kunnen regels ontbreken. Aantal niet opgeslagen regels:
// <articles> of meer.|Verstuur de gegevens opnieuw vanaf de DataCollector."
void ReportInterruptions(const Interruptions& interrupted, MessageBoxes& boxes);

}  // namespace wedgelog
