// The simulated data collector: types the lines of a text file into
// wedgelog's capture window the way a keyboard-wedge collector does, each
// character as a key (SendInput) and each line ended with Enter, so the
// wedgelog path can be tried without the device.
//
//     simcollector.exe LINES.TXT [ms per key]
//
// It types only while the wedgelog capture window it started on is the
// foreground window, checked before every key, and stops at once otherwise:
// its keys never go into another program (the till's application), nor
// into the window of another wedgelog. It waits up to a minute for a
// capture window to come to the front first. Exit status: 0 all
// lines typed; 2 stopped because another window came to the front; 3 no
// capture window came; 1 the file could not be read.
//
// The test build (SIMCOLLECTOR_KEEPS_TYPING) does not check: it types on
// whatever window is in front, as a real collector does, so the tests can
// send keys elsewhere. It is never shipped.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every capture window of wedgelog carries this window property.
constexpr const char* kCaptureWindowMark = "wedgelog capture window";
constexpr DWORD kWaitForWindow = 60000;
constexpr DWORD kPoll = 20;

// The capture window in front, or null.
HWND CaptureWindowInFront() {
  HWND front = GetForegroundWindow();
  return front != nullptr && GetPropA(front, kCaptureWindowMark) != nullptr ? front : nullptr;
}

// One key down and up. A character goes as itself (KEYEVENTF_UNICODE), so
// no keyboard layout or Shift key is involved; Enter goes as the Enter key,
// since the line field takes no character CR.
bool SendKey(char c) {
  INPUT keys[2] = {};
  for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
  if (c == '\r') {
    keys[0].ki.wVk = VK_RETURN;
    keys[0].ki.wScan = static_cast<WORD>(MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC));
  } else {
    keys[0].ki.wScan = static_cast<unsigned char>(c);
    keys[0].ki.dwFlags = KEYEVENTF_UNICODE;
  }
  keys[1] = keys[0];
  keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  return SendInput(2, keys, sizeof(INPUT)) == 2;
}

// The file's lines, each without its CR LF (or LF).
bool ReadLines(const char* path, std::vector<std::string>* lines) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
    from = end + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("Gebruik: simcollector.exe REGELS.TXT [ms per toets]\n");
    return 1;
  }
  std::vector<std::string> lines;
  if (!ReadLines(argv[1], &lines)) {
    std::printf("Kan bestand: %s Niet lezen!\n", argv[1]);
    return 1;
  }
  const DWORD pace = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 10;

  HWND capture = nullptr;
  for (DWORD waited = 0; (capture = CaptureWindowInFront()) == nullptr; waited += kPoll) {
    if (waited >= kWaitForWindow) {
      std::printf("Geen venster \"Uitlezen Datacollector\" op de voorgrond: niets verstuurd.\n");
      return 3;
    }
    Sleep(kPoll);
  }
  std::size_t sent = 0;
  for (const std::string& line : lines) {
    const std::string keys = line + "\r";
    for (std::size_t i = 0; i < keys.size(); ++i) {
#ifndef SIMCOLLECTOR_KEEPS_TYPING
      if (GetForegroundWindow() != capture) {
        std::printf("Gestopt: een ander venster staat op de voorgrond. Verstuurd: %zu van %zu regels"
                    " (en %zu tekens van de volgende).\n",
                    sent, lines.size(), i);
        return 2;
      }
#endif
      SendKey(keys[i]);
      if (pace > 0) Sleep(pace);
    }
    ++sent;
  }
  std::printf("Verstuurd: %zu regels.\n", sent);
  return 0;
}
