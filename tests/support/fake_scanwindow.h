// FakeScanWindow: the progress window and the message box for tests. Run delivers
// timer events until the close request; every prompt, redraw, close
// request and message is recorded (also into a journal shared with the
// fake driver, when set). Like a real modal box, each message box lets a
// few timer events through while it is "open", so a test sees that they
// start no second phase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanwindow.h"

class FakeScanWindow : public ScanWindow {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };

  int ticksInsideMessageBox = 2;  // timer events delivered while each box is open
  int maxTicks = 1000;            // Run gives up after this many events without a close request

  bool ran = false;      // Run was called
  bool visible = false;  // Run was asked to show the window
  bool closed = false;   // Run ended on a close request (not on maxTicks)
  int ticks = 0;         // timer events delivered, those inside boxes included
  std::vector<std::string> prompts;
  std::vector<int> redraws;  // the bar's value at each redraw
  std::vector<Message> messages;
  std::vector<std::string>* journal = nullptr;  // "prompt ...", "redraw N", "close", "message ..."

  // The message texts only, in order.
  std::vector<std::string> MessageTexts() const;

  void Run(bool visible, TimerHandler& handler) override;
  void SetPrompt(std::string_view text) override;
  void Redraw(std::uint8_t fase) override;
  void RequestClose() override;
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

 private:
  void Note(const std::string& line);

  TimerHandler* timerHandler_ = nullptr;  // set while Run runs
  bool closeRequested_ = false;
};
