// ComWindow: the progress window as a Win32 dialog (scan.rc), with its 10 ms timer,
// the prompt in MS Sans Serif 9 pt and the progress bar; and the message
// box of shared/win32/showmessage.h.
#pragma once

#include <windows.h>

#include <string>

#include "scanwindow.h"

class ComWindow : public ScanWindow {
 public:
  explicit ComWindow(HINSTANCE instance) : instance_(instance) {}

  // Creates the dialog hidden, shows it only when `visible`, and runs the
  // message loop until the window is destroyed.
  void Run(bool visible, TimerHandler& handler) override;
  void SetPrompt(std::string_view text) override;
  void Redraw(std::uint8_t fase) override;
  void RequestClose() override;
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND dialog);
  void OnDestroy();

  HINSTANCE instance_;
  HWND dialog_ = nullptr;
  HFONT promptFont_ = nullptr;
  TimerHandler* timerHandler_ = nullptr;  // set while Run runs
  bool closeRequested_ = false;
};
