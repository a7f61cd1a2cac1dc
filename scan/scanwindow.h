// ScanWindow: what scan needs of its progress window and of the
// message box. The Win32 front end implements it with a dialog
// (scan/win32/comwindow.h); tests use FakeScanWindow, which records every
// call and answers message boxes.
#pragma once

#include <cstdint>
#include <string_view>

#include "messages.h"

// What the window calls on each of its timer events: scan's phase machine.
class TimerHandler {
 public:
  virtual ~TimerHandler() = default;

  // One timer event (every 10 ms while the window is open, also while a
  // message box of the run is open).
  virtual void OnTimer() = 0;
};

class ScanWindow {
 public:
  virtual ~ScanWindow() = default;

  // Opens the progress window, shown only when `visible` (otherwise it stays hidden
  // for the whole run, timer included), and processes its events until it
  // has closed. `handler` hears every timer event of the window, also
  // while a message box of the run is open.
  virtual void Run(bool visible, TimerHandler& handler) = 0;

  // Sets the text of the prompt above the bar. Harmless before Run: no
  // window exists then and nothing is shown.
  virtual void SetPrompt(std::string_view text) = 0;

  // Redraws the whole window at once, the progress bar showing
  // `fase` (range 0 to 5).
  virtual void Redraw(std::uint8_t fase) = 0;

  // Asks the window to close, queued behind the current event; Run returns
  // once it is processed.
  virtual void RequestClose() = 0;

  // Shows a modal message box and waits until the user closes it; returns
  // the button's value (1 for "OK").
  virtual int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};
