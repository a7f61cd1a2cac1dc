// FakeWedgeWindow: a WedgeWindow for tests. It holds the line field's text,
// records what the program logic asked of the window, and records every
// message box instead of showing it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wedgewindow.h"

namespace wedgelog {

class FakeWedgeWindow : public WedgeWindow {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };

  std::string LineText() override { return lineText; }
  void SetLineText(std::string_view text) override { lineText = std::string(text); }
  void FocusLine() override { ++focusLineCalls; }
  void MarkLineChanged() override { lineChanged = true; }
  void BringToTop() override { ++bringToTopCalls; }
  void Close() override { ++closeCalls; }

  // Records the box, then runs `whileMessageOpen` (if set) as if its events
  // arrived while the box is open; returns 1.
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

  std::string lineText;
  bool lineChanged = false;
  int focusLineCalls = 0;
  int bringToTopCalls = 0;
  int closeCalls = 0;
  std::vector<Message> messages;
  std::function<void()> whileMessageOpen;
};

}  // namespace wedgelog
