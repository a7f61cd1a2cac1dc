// The process command line on Windows, as the program was started.
#include <windows.h>

#include <vector>

#include "cmdline.h"

namespace {

// The wide command line in the ANSI code page. WC_NO_BEST_FIT_CHARS keeps a
// character without its own code (Omega) from becoming a look-alike (O),
// which would name another file; it becomes "?", which no file name holds.
// Where the code page is UTF-8 those flags are refused, and the ANSI line,
// then lossless, is used as it is.
std::vector<char> AnsiCommandLine() {
  const wchar_t* wide = GetCommandLineW();
  const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, "?", nullptr);
  if (needed <= 0) return {};
  std::vector<char> ansi(static_cast<std::size_t>(needed));
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi.data(), needed, "?", nullptr) != needed)
    return {};
  return ansi;
}

}  // namespace

CommandLine ProcessCommandLine() {
  const std::vector<char> ansi = AnsiCommandLine();
  return CommandLine::FromLine(ansi.empty() ? GetCommandLineA() : ansi.data());
}
