// WedgeWindow: what the program logic of wedgelog asks of its one window and
// of the message box; WedgeDesktop: what the program's start and end ask of
// the desktop. The Win32 front end implements them over the dialog
// (win32/capturewindow.cpp); tests use FakeWedgeWindow and FakeWedgeDesktop
// (fake_wedgewindow.h).
#pragma once

#include <string>
#include <string_view>

#include "messages.h"

namespace wedgelog {

class Clock;
class ExportFile;
struct WedgeOptions;

// The message box alone: also needed after the window has gone, when the
// export file is closed at program end.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Shows a modal box with `text` ("|" breaks a line), `caption` and `icon`,
  // and returns when the user has closed it; returns 1 (OK).
  virtual int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};

class WedgeWindow : public MessageBoxes {
 public:
  // The text of the line field as the user typed it.
  virtual std::string LineText() = 0;

  // Puts `text` into the line field (emptying it with "").
  virtual void SetLineText(std::string_view text) = 0;

  // Gives the keyboard focus to the line field.
  virtual void FocusLine() = 0;

  // Marks the line field as changed, so that leaving it reports its text as
  // accepted even when the text is unchanged or empty.
  virtual void MarkLineChanged() = 0;

  // Shows `text` ("|" breaks a line) in place of the window's instructions,
  // without taking the keyboard focus from the line field; an empty text
  // brings the instructions back.
  virtual void ShowProblem(std::string_view text) = 0;

  // Brings the window to the top of the window stack and makes it topmost.
  virtual void BringToTop() = 0;

  // Asks the window to close; the window runs no more handlers afterwards.
  virtual void Close() = 0;
};

// What the program's start and end need of the desktop: the capture window,
// the window of another run, and the message box once the window has gone.
class WedgeDesktop : public MessageBoxes {
 public:
  // Runs one capture window until it closes: its Main takes the lines into
  // `exportFile` (named by `options`), counting time on `clock`. `runLock`
  // names this run's lock, so that a later start on the same export file
  // finds this window by it.
  virtual void RunCaptureWindow(const WedgeOptions& options, ExportFile& exportFile, Clock& clock,
                                const std::string& runLock) = 0;

  // Brings the capture window of the run that holds `runLock` to the front
  // (a window that does not come within a few seconds is not waited for).
  virtual void ShowRunningWindow(const std::string& runLock) = 0;
};

}  // namespace wedgelog
