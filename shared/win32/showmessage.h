// ShowMessage on Windows: the programs' one modal message box. Caption,
// error (IDI_HAND) or warning (IDI_EXCLAMATION) icon, "|" as line break,
// one default "OK" button; only that button closes it (Escape and the title
// bar do not). Owned by the active window of the program, or the desktop.
#pragma once

#include <string_view>

#include "messages.h"

// Shows the box and waits until it is closed; returns 1 (OK). The keyboard
// focus goes back to the control that had it.
int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon);
