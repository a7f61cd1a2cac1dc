// The capture window's behaviour: taking lines, writing records, opening the
// export file lazily, keeping records the file refused, and the inactivity
// limits.
#include "main.h"

#include <string>

#include "wedgemessages.h"

namespace wedgelog {

Main::Main(const WedgeOptions& options, ExportFile& exportFile, WedgeWindow& window, Clock& clock)
    : options_(options), exportFile_(exportFile), window_(window), clock_(clock) {}

void Main::WindowStart() {
  loc.laatste = clock_.Ticks();
  window_.FocusLine();
}

void Main::FirstDisplay() { RunStep(&Main::ComeToTop); }
void Main::OkPressed(bool beforeInterruption) {
  enterBeforeInterruption_ = beforeInterruption;
  RunStep(&Main::TakeLine);
  enterBeforeInterruption_ = false;
}
void Main::LineAccepted() { RunStep(&Main::MeasureLine); }
void Main::CancelSelected() { RunStep(&Main::GiveFocusToLine); }
void Main::CancelPressed() { RunStep(&Main::CloseWindow); }
void Main::TimerTick() { RunStep(&Main::InactivityTest); }
void Main::PauseTimerTick() { RunStep(&Main::FlushWhenPaused); }
void Main::LostActivation() { RunStep(&Main::InterruptAndReturn); }
void Main::KeysMissed() { RunStep(&Main::NoteInterruption); }
void Main::KeysWentElsewhere() { RunStep(&Main::NoteKeysElsewhere); }

// Only marks the field: harmless while another handler runs, so it is not
// held back like the others.
void Main::LineSelected() {
  if (!closed_) window_.MarkLineChanged();
}

bool Main::EndSessionQuery() { return true; }

// Not held back by a running handler: the session ends whatever we are doing,
// and no handler of ours waits for the user any more.
void Main::SessionEnds() {
  if (!closed_) CloseWindow();
  exportFile_.Finish();
}

void Main::RunStep(void (Main::*step)()) {
  if (busy_ || closed_) return;
  busy_ = true;
  (this->*step)();
  busy_ = false;
}

// Taking a line: a short line is a quantity (or ends an article without
// one), a long line is an article, anything in between is dropped.
void Main::TakeLine() {
  MeasureLine();
  if (SkipsLine()) {
    EmptyLine();
    return;
  }
  if (loc.lengte < 4) {
    loc.stuks = loc.regel.First(3);
    WriteRecord();
    EmptyLine();
    return;
  }
  if (loc.lengte > 7) {
    if (!loc.code.IsBlank()) WriteRecord();
    loc.code = loc.regel.First(24);
    EmptyLine();
    return;
  }
  EmptyLine();
}

// The first steps of taking a line, also run when the field reports its
// text accepted. Any non-blank line shows that data flows: it ends the long
// first wait and restarts the inactivity clock, so a transfer that starts
// late or pauses before a quantity line is not cut off.
void Main::MeasureLine() {
  loc.regel = window_.LineText();
  loc.lengte = static_cast<std::int32_t>(loc.regel.Length());
  window_.FocusLine();
  if (loc.eerste && loc.lengte > 0 && loc.elders != 0 && clock_.Ticks() - loc.elders <= kWitnessWindow) {
    NoteInterruption();  // the first line may have begun elsewhere
  }
  if (loc.lengte > 0) {
    loc.eerste = false;
    loc.laatste = clock_.Ticks();
  }
}

// After an interruption the line in the field may be the rest of a line
// whose start went elsewhere, or two lines run together: it is not taken.
// The lines after it are skipped up to the next article line, since a
// quantity line may belong to an article that went elsewhere. The suspect
// line, when it is an article line, is counted for the box at the end,
// unless it was counted already when the interruption found it half typed.
//
// A suspect line whose Enter was typed before the interruption was noticed
// ended before the keys went elsewhere: they went between it and the next
// line, which is then suspect in its turn (and counted on its own).
bool Main::SkipsLine() {
  if (loc.verdacht) {
    loc.verdacht = enterBeforeInterruption_;
    if (loc.lengte > 7 && !loc.verdachtGeteld) exportFile_.NoteArticleNotWritten();
    loc.verdachtGeteld = false;
    return true;
  }
  if (loc.zoekArtikel && loc.lengte <= 7) return true;
  loc.zoekArtikel = false;
  return false;
}

// Keys may have gone elsewhere: whatever is taken from here on could be
// altered without anyone seeing it, so the damaged part is not written and
// the window says so at once. The article waiting for its quantity is not
// written either: its quantity line may be among the keys that went
// elsewhere. Records written before stay as they are: they were whole.
//
// One damaged line is one interruption, however many times the activation
// goes and comes before it ends. The count for the box stays a lower bound:
// one record for the article waiting for its quantity; else one for a
// half-typed line, which is then an article's start (the line before it
// ended a record).
void Main::NoteInterruption() {
  const bool halfTyped = !IsBlank(window_.LineText());
  if (loc.eerste && !halfTyped) return;  // no transfer under way
  if (loc.verdacht) return;              // this line is known damaged already
  exportFile_.NoteInterruption();
  loc.verdachtGeteld = false;
  if (!loc.code.IsBlank()) {
    exportFile_.NoteArticleNotWritten();
  } else if (halfTyped) {
    exportFile_.NoteArticleNotWritten();
    loc.verdachtGeteld = true;
  }
  loc.code.Blank();
  loc.stuks.Blank();
  loc.verdacht = true;
  loc.zoekArtikel = true;
  ShowState();
}

// Each key seen elsewhere comes here; one damaged line is one interruption.
void Main::NoteKeysElsewhere() {
  if (loc.eerste && IsBlank(window_.LineText())) {
    loc.elders = clock_.Ticks();
    return;
  }
  NoteInterruption();
}

void Main::EmptyLine() {
  loc.regel.Blank();
  window_.SetLineText("");
}

// Writes the pending article with its quantity ("1" when none was typed).
void Main::WriteRecord() {
  if (loc.code.IsBlank()) return;
  OpenExportFile();
  if (loc.stuks.IsBlank()) loc.stuks = "1";
  FixedText<kRecordWidth> regel;  // the record: code in 24, ";", quantity in 3
  regel = std::string(loc.code.View()) + ";" + std::string(loc.stuks.View());
  AddRecord(regel);
  loc.code.Blank();
  loc.stuks.Blank();
  loc.laatste = clock_.Ticks();
  window_.FocusLine();
}

// Adds the record to the export file behind the records kept back before
// it, so the file always holds them in the order they were typed.
void Main::AddRecord(const FixedText<kRecordWidth>& regel) {
  exportFile_.Keep(regel);
  WriteKeptRecords();
}

// Writes the kept records, oldest first, when the file is open: each goes to
// the file at once, so a record taken is in the file whatever happens to the
// process next. A refused write keeps that record and all after it for the
// next try, and says so in the window; once all are written the window shows
// its instructions again.
void Main::WriteKeptRecords() {
  if (!loc.geopend) return;  // OpenExportFile has shown why
  unflushed_ = true;
  if (const int code = exportFile_.WriteUnwritten(); code != 0) {
    ShowProblem(exportFile_.Message(msg::kNotSaved, code));
    return;
  }
  ShowProblem("");
}

// A record waits no longer than one tick for a file that came free or a
// disk that has room again, also when the collector has stopped typing.
void Main::RetryKeptRecords() {
  if (exportFile_.Unwritten() == 0) return;
  OpenExportFile();
  WriteKeptRecords();
}

// The trouble goes into the window's own texts: a box would take the
// keyboard, and the collector's next line would go to it instead of the
// line field.
void Main::ShowProblem(const std::string& text) {
  problem_ = text;
  ShowState();
}

// The export file's trouble goes first, since it clears once the file takes
// the records; an interruption shows from then on, until the window closes.
void Main::ShowState() {
  std::string text = problem_;
  if (text.empty() && exportFile_.Interrupted().times > 0) text = msg::kInterruptedInWindow;
  if (text == shown_) return;
  shown_ = text;
  window_.ShowProblem(text);
}

// Makes (or empties) and opens the export file before the first record of
// the run; after a failure, every later record and timer tick tries again.
void Main::OpenExportFile() {
  if (loc.geopend) return;
  const int code = exportFile_.CreateAndOpen(options_.exportFile);
  if (code == 0) {
    loc.geopend = true;
    return;
  }
  ShowProblem(exportFile_.Message(msg::kNotOpened, code));
}

void Main::InactivityTest() {
  RetryKeptRecords();
  std::int64_t limit = loc.eerste ? kWaitBeforeFirstLine : kWaitWhileReceiving;
  if (clock_.Ticks() - loc.laatste > limit) CloseWindow();
}

// The records are in the file as they are taken; once the collector pauses,
// the file is flushed too, so a power cut after the last line cannot take
// them with it. A flush per record would cost a disk write each; during a
// burst none is made. A refused flush (or a write-out refused before) shows
// like any refused write and is tried again at the next tick of this timer.
// Records the file would not take at all are the one-second tick's work.
void Main::FlushWhenPaused() {
  if (!loc.geopend || !unflushed_ || exportFile_.Unwritten() != 0) return;
  if (clock_.Ticks() - loc.laatste < kPauseBeforeFlush) return;
  const int code = exportFile_.Flush();
  unflushed_ = code != 0;
  ShowProblem(code == 0 ? std::string() : exportFile_.Message(msg::kNotSaved, code));
}

void Main::GiveFocusToLine() { window_.FocusLine(); }
void Main::ComeToTop() { window_.BringToTop(); }

void Main::ReturnToTop() {
  window_.BringToTop();
  window_.FocusLine();
}

void Main::InterruptAndReturn() {
  NoteInterruption();
  ReturnToTop();
}

void Main::CloseWindow() {
  closed_ = true;
  window_.Close();
}

}  // namespace wedgelog
