// The test window of wedgelog: records the message boxes it is asked to show.
#include "fake_wedgewindow.h"

namespace wedgelog {

int FakeWedgeWindow::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  messages.push_back(Message{std::string(text), std::string(caption), icon});
  return 1;
}

}  // namespace wedgelog
