// Main: the program logic of wedgelog's capture window. The window's events
// come in as handlers; each line the collector types is classified by its
// length, article lines are paired with the quantity line that follows, and
// one record per article goes to the export file. A one-second timer ends
// the run after 10 minutes without data, or 6 seconds once data flows.
// Trouble with the export file shows in the window's own texts, never in a
// box, so the collector's keystrokes keep going to the line field.
#pragma once

#include <cstdint>
#include <string>

#include "clock.h"
#include "exportfile.h"
#include "fixedtext.h"
#include "wedgeprogram.h"
#include "wedgewindow.h"

namespace wedgelog {

// Inactivity limits in hundredths of a second: the first while eerste is
// 1, the second once a line has come.
inline constexpr std::int32_t kWaitBeforeFirstLine = 60000;  // 10 minutes
inline constexpr std::int32_t kWaitWhileReceiving = 600;     // 6 seconds

// Keys that went to another window this shortly (hundredths of a second)
// before the first line of a transfer make that line suspect.
inline constexpr std::int32_t kWitnessWindow = 300;  // 3 seconds

// A pause of the collector this long (hundredths of a second) has the
// records written since the last pause flushed to the disk.
inline constexpr std::int32_t kPauseBeforeFlush = 100;  // 1 second

// Main's local data: the window's state of a run.
struct LocalData {
  FixedText<128> regel;       // text of the line field
  std::int32_t lengte = 0;    // length of regel without trailing blanks
  FixedText<24> code;         // pending article code, not yet written
  FixedText<3> stuks;         // quantity for the pending record
  bool eerste = true;         // no non-blank line has come yet: the long wait holds
  std::int64_t laatste = 0;   // reference time of the inactivity limits (Clock ticks)
  bool geopend = false;       // the export file is open
  // After an interruption: the line in the field may lack keys that went
  // elsewhere, so it is not taken as a record; and the lines after it are
  // skipped up to the next article line, where the pairing is sure again.
  bool verdacht = false;
  bool zoekArtikel = false;
  // The suspect line was already counted as a record not written, when the
  // interruption found it half typed.
  bool verdachtGeteld = false;
  // When keys last went to another window before a transfer was under way
  // (Clock ticks; 0: never): see KeysWentElsewhere.
  std::int64_t elders = 0;
};

class Main {
 public:
  // One run of the window: lines taken from `window` become records of
  // `exportFile`, named by `options`; the export file outlives the window.
  Main(const WedgeOptions& options, ExportFile& exportFile, WedgeWindow& window, Clock& clock);
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // Window start, after the window is built and before it shows: starts the
  // inactivity clock and puts the focus in the line field.
  void WindowStart();

  // The window is shown for the first time: to the top, topmost.
  void FirstDisplay();

  // The Ok button pressed (Enter in the line field, or a click): takes the
  // line. `beforeInterruption`: the Enter was typed before the last
  // interruption was noticed, and waited in the input queue meanwhile; the
  // keys that went elsewhere then came after this line, so when this line
  // is the suspect one, the line after it is suspect too.
  void OkPressed(bool beforeInterruption = false);

  // The line field reports its text accepted without the Ok button (the focus
  // left the field): the line is measured but stays in the field untaken.
  void LineAccepted();

  // The line field receives the focus: it is marked as changed, so that
  // leaving it always reports its text accepted.
  void LineSelected();

  // "Annuleer / Gereed" receives the focus: the focus goes back to the line field.
  void CancelSelected();

  // "Annuleer / Gereed" pressed: the window closes; a pending article is not written.
  void CancelPressed();

  // The one-second timer: tries again to write the records kept back by a
  // failure, then closes the window once the inactivity limit in force has
  // passed.
  void TimerTick();

  // A short timer (a few times a second): when no line has come for
  // kPauseBeforeFlush and records were written since the last flush, the
  // export file is flushed to the disk (and a write-out the file refused
  // before is tried again first).
  void PauseTimerTick();

  // Another window took the activation: back to the top, topmost, focus in
  // the line field. During a transfer the keys typed meanwhile went to that
  // window: an interruption (KeysMissed).
  void LostActivation();

  // Keys of the collector may have gone elsewhere than the line field (to
  // another window, or to one of this window's buttons). Once a transfer is
  // under way (a line has come, or the field holds text) this is an
  // interruption: the line in the field and the article waiting for its
  // quantity are not written, lines are skipped up to the next article
  // line, and the window says at once, and keeps saying, that lines may be
  // missing; the program's end tells it in a box. Before, it is nothing.
  // Until the damaged line has ended, a further one adds nothing.
  void KeysMissed();

  // The keyboard's witness (raw input) saw a key go to another window. During
  // a transfer this is an interruption, once per damaged line. Before, it is
  // remembered: the first line that comes within kWitnessWindow after it may
  // be the rest of a line whose start went elsewhere (the window was in the
  // background when the collector began), so it counts as interrupted too;
  // keys typed elsewhere longer before (the till's own keyboard) do not.
  void KeysWentElsewhere();

  // Windows asks whether the program may end: always yes.
  bool EndSessionQuery();

  // Windows ends the session and with it the program: the window closes and
  // the export file is written out and closed now, while the process still
  // runs. No box: nobody is left to read it.
  void SessionEnds();

  // A handler that arrives while another one is still running (should a
  // handler ever run a message loop of its own) does nothing; so does every
  // handler once the window has been closed.

  const LocalData& Loc() const { return loc; }
  bool Closed() const { return closed_; }

 private:
  void RunStep(void (Main::*step)());
  void TakeLine();
  void MeasureLine();
  void EmptyLine();
  void WriteRecord();
  void AddRecord(const FixedText<kRecordWidth>& regel);
  void WriteKeptRecords();
  void RetryKeptRecords();
  void ShowProblem(const std::string& text);
  void ShowState();
  void NoteInterruption();
  void NoteKeysElsewhere();
  bool SkipsLine();
  void OpenExportFile();
  void InactivityTest();
  void FlushWhenPaused();
  void GiveFocusToLine();
  void ComeToTop();
  void ReturnToTop();
  void InterruptAndReturn();
  void CloseWindow();

  const WedgeOptions& options_;
  ExportFile& exportFile_;
  WedgeWindow& window_;
  Clock& clock_;
  LocalData loc;
  std::string problem_;  // the export file's trouble; empty: none
  std::string shown_;    // what the window shows in place of its instructions; empty: them
  bool unflushed_ = false;  // records were written since the last flush of the export file
  bool busy_ = false;
  bool closed_ = false;
  bool enterBeforeInterruption_ = false;  // the line being taken: see OkPressed
};

}  // namespace wedgelog
