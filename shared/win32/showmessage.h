// ShowMessage on Windows: the programs' one modal message box. Caption,
// error (IDI_HAND) or warning (IDI_EXCLAMATION) icon, "|" as line break,
// one default "OK" button; only that button closes it (Escape and the title
// bar do not). Owned by the active window of the program, or the desktop.
#pragma once

#include <string_view>

#include "messages.h"

// Shows the box and waits until it is closed; returns 1 (OK). The text and
// caption are laid out by MessageBoxText and MessageBoxCaption; the text is
// word-wrapped beside the icon, "&" shown as it is. The box is owned by the
// thread's active window (the desktop when there is none), centred over it
// and kept inside the work area. Enter, Space or a click on "OK" close it.
// Other windows of the thread keep receiving their messages (timers too)
// while it is open. Afterwards the keyboard focus goes back to the control
// that had it.
int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon);
