// FakeWedgeWindow: a WedgeWindow for tests. It holds the line field's text,
// records what the program logic asked of the window, and records every
// message box instead of showing it.
#pragma once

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
  void ShowProblem(std::string_view text) override {
    problem = std::string(text);
    problems.push_back(problem);
  }
  void BringToTop() override { ++bringToTopCalls; }
  void Close() override { ++closeCalls; }

  // Records the box; returns 1.
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

  std::string lineText;
  bool lineChanged = false;
  int focusLineCalls = 0;
  int bringToTopCalls = 0;
  int closeCalls = 0;
  std::string problem;                // what the window shows in place of its instructions
  std::vector<std::string> problems;  // every change of it, in order
  std::vector<Message> messages;
};

}  // namespace wedgelog
