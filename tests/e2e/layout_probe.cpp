// Checks, from outside, that every static text of a running program's window
// shows its whole text: the text measured in the window's font, word-wrapped
// at the control's client width as a static draws it, must fit the control's
// client area, and the control must lie inside its window's client area.
//
// Usage: layout_probe CAPTION FONT REPORT
//   CAPTION  the window's title
//   FONT     "Face,points" (the font the window sets on its texts), or
//            "message" (the system's message font, as our message box uses)
//   REPORT   the file to write: one line per static text, then a last line
//            "N texts, M cut" (written last, so a reader can wait for it)
// Exits 0 when all fit, 1 when a text is cut, 2 when the window or the font
// is not there. Run it on the desktop of the program it checks.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HFONT MakeFont(const char* spec) {
  if (std::strcmp(spec, "message") == 0) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectA(&metrics.lfMessageFont);
  }
  const char* comma = std::strchr(spec, ',');
  if (comma == nullptr) return nullptr;
  std::string face(spec, comma);
  HDC screen = GetDC(nullptr);
  int height = -MulDiv(std::atoi(comma + 1), GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

struct Check {
  HWND window = nullptr;
  HFONT font = nullptr;
  std::string report;
  int texts = 0;
  int cut = 0;
};

bool IsStaticText(HWND control) {
  char cls[32] = {};
  GetClassNameA(control, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") != 0) return false;
  LONG type = GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK;
  return (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP ||
          type == SS_SIMPLE) && GetWindowTextLengthA(control) > 0;
}

BOOL CALLBACK CheckControl(HWND control, LPARAM param) {
  Check& check = *reinterpret_cast<Check*>(param);
  if (GetParent(control) != check.window || !IsStaticText(control)) return TRUE;
  char text[1024] = {};
  GetWindowTextA(control, text, sizeof text);
  RECT client;
  GetClientRect(control, &client);

  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, check.font);
  RECT need = {0, 0, client.right, 0};
  UINT wrap = (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP ? 0 : DT_WORDBREAK;
  DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | wrap);
  SelectObject(dc, old);
  ReleaseDC(control, dc);

  RECT inWindow;
  GetWindowRect(control, &inWindow);
  MapWindowPoints(nullptr, check.window, reinterpret_cast<POINT*>(&inWindow), 2);
  RECT windowClient;
  GetClientRect(check.window, &windowClient);
  bool inside = inWindow.left >= 0 && inWindow.top >= 0 && inWindow.right <= windowClient.right &&
                inWindow.bottom <= windowClient.bottom;
  bool fits = need.right <= client.right && need.bottom <= client.bottom && inside;
  char line[1200];
  std::snprintf(line, sizeof line, "%s id=%d need=%ldx%ld have=%ldx%ld%s \"%s\"\n", fits ? "fits" : "CUT ",
                GetDlgCtrlID(control), need.right, need.bottom, client.right, client.bottom,
                inside ? "" : " (outside the window)", text);
  check.report += line;
  ++check.texts;
  if (!fits) ++check.cut;
  return TRUE;
}

}  // namespace

bool WriteReport(const char* path, const std::string& report) {
  std::string part = std::string(path) + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) return false;
  bool written = std::fwrite(report.data(), 1, report.size(), f) == report.size();
  written = std::fclose(f) == 0 && written;
  return written && MoveFileExA(part.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: layout_probe CAPTION FONT REPORT\n");
    return 2;
  }
  SetProcessDPIAware();  // measure in the same pixels as the programs, which are DPI aware
  Check check;
  check.window = FindWindowA(nullptr, argv[1]);
  check.font = MakeFont(argv[2]);
  HDC screen = GetDC(nullptr);
  char line[300];
  std::snprintf(line, sizeof line, "window \"%s\" at %d DPI\n", argv[1], GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  check.report = line;
  if (check.window != nullptr && check.font != nullptr) {
    EnumChildWindows(check.window, &CheckControl, reinterpret_cast<LPARAM>(&check));
    DeleteObject(check.font);
  } else {
    check.report += "no such window or font\n";
  }
  std::snprintf(line, sizeof line, "%d texts, %d cut\n", check.texts, check.cut);
  check.report += line;
  if (!WriteReport(argv[3], check.report)) return 2;
  if (check.window == nullptr || check.font == nullptr) return 2;
  return check.texts > 0 && check.cut == 0 ? 0 : 1;
}
