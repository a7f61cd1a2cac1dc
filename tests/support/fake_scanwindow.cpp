// The recording window of the unit tests.
#include "fake_scanwindow.h"

std::vector<std::string> FakeScanWindow::MessageTexts() const {
  std::vector<std::string> texts;
  for (const Message& m : messages) texts.push_back(m.text);
  return texts;
}

void FakeScanWindow::Run(bool show, TimerHandler& handler) {
  ran = true;
  visible = show;
  // The close flag is reset so that a close requested before this Run does not end it at once.
  closeRequested_ = false;
  timerHandler_ = &handler;
  for (int i = 0; i < maxTicks && !closeRequested_; ++i) {
    ++ticks;
    handler.OnTimer();
  }
  // Stopping after maxTicks leaves `closed` false. The handler is cleared so that a message box
  // shown after Run delivers no timer events.
  closed = closeRequested_;
  timerHandler_ = nullptr;
}

void FakeScanWindow::SetPrompt(std::string_view text) {
  prompts.emplace_back(text);
  Note("prompt " + std::string(text));
}

void FakeScanWindow::Redraw(std::uint8_t fase) {
  redraws.push_back(fase);
  Note("redraw " + std::to_string(fase));
}

void FakeScanWindow::RequestClose() {
  closeRequested_ = true;
  Note("close");
}

int FakeScanWindow::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  messages.push_back({std::string(text), std::string(caption), icon});
  Note("message " + std::string(text));
  // The timer keeps firing under a modal box.
  for (int i = 0; timerHandler_ && i < ticksInsideMessageBox; ++i) {
    ++ticks;
    timerHandler_->OnTimer();
  }
  return 1;
}

void FakeScanWindow::Note(const std::string& line) {
  if (journal) journal->push_back(line);
}
