// How a message text and caption are laid out before the message box shows
// them. Portable: the box itself lives in the platform folder.
#include "messages.h"

#include "fixedtext.h"

std::string MessageBoxText(std::string_view text) {
  std::string shown;
  for (char c : Clip(text)) {
    if (c == '|') {
      shown += "\r\n";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string MessageBoxCaption(std::string_view caption) { return std::string(Clip(caption)); }
