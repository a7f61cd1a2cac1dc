// The capture window's behaviour: taking lines, writing records, opening the
// export file lazily, and the inactivity limits.
#include "main.h"

#include <string>

namespace wedgelog {

Main::Main(Program& program, WedgeWindow& window, Clock& clock)
    : program_(program), window_(window), clock_(clock) {}

void Main::WindowStart() {
  loc.laatste = clock_.TimeOfDay();
  loc.wacht1 = kWaitBeforeFirstLine;
  loc.wacht2 = kWaitWhileReceiving;
  window_.FocusLine();
}

void Main::FirstDisplay() { RunStep(&Main::ComeToTop); }
void Main::OkPressed() { RunStep(&Main::TakeLine); }
void Main::LineAccepted() { RunStep(&Main::MeasureLine); }
void Main::CancelSelected() { RunStep(&Main::GiveFocusToLine); }
void Main::CancelPressed() { RunStep(&Main::CloseWindow); }
void Main::TimerTick() { RunStep(&Main::InactivityTest); }
void Main::LostActivation() { RunStep(&Main::ReturnToTop); }

// Only marks the field: harmless while a box is open, and the focus comes
// back to the field while our box is still closing.
void Main::LineSelected() {
  if (!closed_) window_.MarkLineChanged();
}

bool Main::EndSessionQuery() { return true; }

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
  if (loc.lengte > 0) {
    loc.eerste = 0;
    loc.laatste = clock_.TimeOfDay();
  }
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
  FixedText<kRecordWidth> regel;  // BCF:REGEL: code in 24, ";", quantity in 3
  regel = std::string(loc.code.View()) + ";" + std::string(loc.stuks.View());
  AddRecord(regel);
  loc.code.Blank();
  loc.stuks.Blank();
  loc.laatste = clock_.TimeOfDay();
  window_.FocusLine();
}

// Adds the record to the export file. While the file would not open, the
// record waits with the others that could not be written; the first add
// after a successful open writes them all, oldest first.
void Main::AddRecord(const FixedText<kRecordWidth>& regel) {
  unwritten_.push_back(regel);
  if (loc.geopend != 1) return;
  for (const FixedText<kRecordWidth>& record : unwritten_) program_.bcf.Add(record.View());
  unwritten_.clear();
}

// Makes (or empties) and opens the export file before the first record of
// the run; after a failure, every later record tries again.
void Main::OpenExportFile() {
  if (loc.geopend == 1) return;
  program_.glo.bestand = program_.parameter1;
  if (program_.glo.bestand.IsBlank()) program_.glo.bestand = kDefaultExportFile;
  program_.bcf.Create();
  program_.bcf.Open(kReadWriteDenyWrite);
  if (ErrorCode() == 0) {
    loc.geopend = 1;
    return;
  }
  window_.ShowMessage(ExportFileMessage(program_.glo.bestand, msg::kNotOpened), msg::kWedgeCaption,
                      MessageIcon::Error);
}

void Main::InactivityTest() {
  std::int32_t limit = loc.eerste == 1 ? loc.wacht1 : loc.wacht2;
  if (ElapsedSince(loc.laatste, clock_.TimeOfDay()) > limit) CloseWindow();
}

void Main::GiveFocusToLine() { window_.FocusLine(); }
void Main::ComeToTop() { window_.BringToTop(); }

void Main::ReturnToTop() {
  window_.BringToTop();
  window_.FocusLine();
}

void Main::CloseWindow() {
  closed_ = true;
  window_.Close();
}

std::int32_t ElapsedSince(std::int32_t since, std::int32_t now) {
  return (now - since + kHundredthsPerDay) % kHundredthsPerDay;
}

}  // namespace wedgelog
