// The desktop of wedgelog on Windows: the capture window, whose
// messages become the handlers of wedgelog's Main; the window of another
// run, found and brought to the front; the message box.
#pragma once

#include <windows.h>

#include <string>

#include "wedgeprogram.h"

namespace wedgelog {

class Win32Desktop : public WedgeDesktop {
 public:
  explicit Win32Desktop(HINSTANCE instance) : instance_(instance) {}

  // Runs one capture window until it closes, marked as the window of
  // `runLock`. The export file stays with the caller for the program's end.
  void RunCaptureWindow(const WedgeOptions& options, ExportFile& exportFile, Clock& clock,
                        const std::string& runLock) override;

  // Finds the capture window marked with `runLock` (waiting up to 5 seconds
  // for it to come) and brings it to the front.
  void ShowRunningWindow(const std::string& runLock) override;

  // The message box, owned by the program's active window, or by the
  // desktop once the window has gone.
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

 private:
  HINSTANCE instance_;
};

}  // namespace wedgelog
