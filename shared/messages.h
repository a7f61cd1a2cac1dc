// The message box service both programs share: how a message text and its
// caption are shown. Each program keeps its own texts beside its code
// (scan/scanmessages.h, wedgelog/wedgemessages.h).
#pragma once

#include <string>
#include <string_view>

enum class MessageIcon { Error, Warning };  // IDI_HAND, IDI_EXCLAMATION

// What the message box shows as its text: trailing spaces (0x20) removed,
// then each "|" replaced by CR LF, so two bars give an empty line. Every
// other character, "&" included, is kept as it is; spaces inside the text
// and before a bar stay.
std::string MessageBoxText(std::string_view text);

// The caption as shown in the title bar: trailing spaces removed.
std::string MessageBoxCaption(std::string_view caption);
