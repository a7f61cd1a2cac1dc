// FakeWedgeWindow: a WedgeWindow for tests. It holds the line field's text,
// records what the program logic asked of the window, and records every
// message box instead of showing it. FakeWedgeDesktop: a WedgeDesktop whose
// capture window is whatever the test does in its place.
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

// The program's desktop in a test: the capture window runs `captureWindow`
// (the test types its lines there), and what was asked of the desktop is
// recorded. Its boxes are those of `boxes`, the window's. The test's window
// counts time on a clock of its own.
class FakeWedgeDesktop : public WedgeDesktop {
 public:
  void RunCaptureWindow(const WedgeOptions& options, ExportFile& exportFile, Clock&,
                        const std::string& runLock) override {
    windowLocks.push_back(runLock);
    if (captureWindow) captureWindow(options, exportFile);
  }
  void ShowRunningWindow(const std::string& runLock) override { shownWindows.push_back(runLock); }
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override {
    return boxes.ShowMessage(text, caption, icon);
  }

  std::function<void(const WedgeOptions&, ExportFile&)> captureWindow;
  std::vector<std::string> windowLocks;   // the lock of each capture window run
  std::vector<std::string> shownWindows;  // the lock of each running window brought to the front
  FakeWedgeWindow boxes;
};

}  // namespace wedgelog
