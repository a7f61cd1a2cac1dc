// The capture window on Windows: runs the dialog WINDOW and turns its
// messages into the handlers of wedgelog's Main.
#pragma once

#include <windows.h>

#include "program.h"

namespace wedgelog {

// Runs one capture window until it closes, with Main's handlers behind it.
// The export file and its name stay in `program` for the program's end.
void RunCaptureWindow(HINSTANCE instance, Program& program);

// The message box when no window of ours is left (at program end).
class DesktopMessageBoxes : public MessageBoxes {
 public:
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
};

}  // namespace wedgelog
