// Shows the programs' message box twice (an error, then a warning) for the
// end-to-end test, and reports what it can only see from inside: while a box
// is open "<name>.open" describes it (owner, focus, system menu, text, place),
// and when ShowMessage returns "<name>.done" holds its result and whether the
// focus came back to the line field.
//   msgbox_demo.exe DIR          boxes owned by the demo's own window
//   msgbox_demo.exe DIR /ALONE   no window of its own: the desktop owns them
#include <windows.h>

#include <cstdio>
#include <string>

#include "messages.h"
#include "scanmessages.h"
#include "wedgemessages.h"
#include "win32/showmessage.h"

namespace {

constexpr UINT_PTR kInspectTimer = 1;
constexpr UINT kShowBoxes = WM_APP + 1;

struct Demo {
  std::string dir;
  HWND main = nullptr;
  HWND field = nullptr;
  const char* boxName = "";     // marker name of the box now open
  const char* boxCaption = "";  // its caption as shown
  bool boxesShown = false;
  bool described = false;
  DWORD firstSeen = 0;  // tick count when the open box was first found
};

Demo g_demo;  // this test program's one window state

void WriteMarker(const std::string& name, const std::string& content) {
  std::string path = g_demo.dir + "\\" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(content.c_str(), f);
    std::fclose(f);
  }
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool OnlyMoveInSystemMenu(HWND box) {
  HMENU menu = GetSystemMenu(box, FALSE);
  return menu && GetMenuItemCount(menu) == 1 && GetMenuItemID(menu, 0) == SC_MOVE;
}

// True when the static text control shows its whole text at its size.
bool TextFits(HWND textWnd, const std::string& text) {
  RECT client;
  GetClientRect(textWnd, &client);
  RECT need = client;
  HDC dc = GetDC(textWnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(textWnd, WM_GETFONT, 0, 0)));
  DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(textWnd, dc);
  return need.right - need.left <= client.right && need.bottom - need.top <= client.bottom;
}

// Writes what the open box looks like from inside the program.
void DescribeBox(HWND box) {
  HWND ok = GetDlgItem(box, IDOK);
  HWND textWnd = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) textWnd = c;
  }
  char text[1024] = {};
  if (textWnd) GetWindowTextA(textWnd, text, sizeof text);
  RECT boxRect, okRect, ownerRect;
  GetWindowRect(box, &boxRect);
  GetWindowRect(ok, &okRect);
  MONITORINFO mi = {};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &mi);
  HWND owner = GetWindow(box, GW_OWNER);
  if (owner) GetWindowRect(owner, &ownerRect); else ownerRect = mi.rcWork;
  char okButton[64] = {};
  GetWindowTextA(ok, okButton, sizeof okButton);
  const long dx = (boxRect.left + boxRect.right) / 2 - (ownerRect.left + ownerRect.right) / 2;
  const long dy = (boxRect.top + boxRect.bottom) / 2 - (ownerRect.top + ownerRect.bottom) / 2;

  std::string facts;
  facts += std::string("owner=") + (owner == nullptr ? "desktop" : owner == g_demo.main ? "main" : "other") + "\n";
  facts += std::string("button=") + okButton + "\n";
  facts += std::string("focus=") + (GetFocus() == ok ? "ok" : "elsewhere") + "\n";
  facts += "default=" + std::to_string(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0))) + "\n";
  facts += std::string("sysmenu=") + (OnlyMoveInSystemMenu(box) ? "move" : "more") + "\n";
  facts += "text=" + Escaped(text) + "\n";
  facts += std::string("text_fits=") + (textWnd && TextFits(textWnd, text) ? "1" : "0") + "\n";
  facts += std::string("inside_work=") + (Inside(boxRect, mi.rcWork) ? "1" : "0") + "\n";
  facts += std::string("centred=") + (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 ? "1" : "0") + "\n";
  facts += "ok_x=" + std::to_string((okRect.left + okRect.right) / 2) + "\n";
  facts += "ok_y=" + std::to_string((okRect.top + okRect.bottom) / 2) + "\n";
  WriteMarker(std::string(g_demo.boxName) + ".open", facts);
}

// A timer keeps running under a modal box: it finds the open box and
// describes it once, when its button has the focus or, at the latest,
// after kSettleMs (activation of a new window may take a moment).
constexpr DWORD kSettleMs = 3000;

void CALLBACK InspectOpenBox(HWND, UINT, UINT_PTR, DWORD now) {
  if (g_demo.described) return;
  HWND box = FindWindowA("#32770", g_demo.boxCaption);
  if (!box || !IsWindowVisible(box)) return;
  if (g_demo.firstSeen == 0) g_demo.firstSeen = now;
  if (GetFocus() != GetDlgItem(box, IDOK) && now - g_demo.firstSeen < kSettleMs) return;
  g_demo.described = true;
  DescribeBox(box);
}

void ShowOneBox(const char* name, const char* shownCaption, const std::string& text, const char* caption,
                MessageIcon icon) {
  g_demo.boxName = name;
  g_demo.boxCaption = shownCaption;
  g_demo.described = false;
  g_demo.firstSeen = 0;
  int result = ShowMessage(text, caption, icon);
  std::string focus = g_demo.field == nullptr ? "none" : GetFocus() == g_demo.field ? "field" : "elsewhere";
  WriteMarker(std::string(name) + ".done", "result=" + std::to_string(result) + "\nfocus=" + focus + "\n");
}

void ShowBoxes() {
  SetTimer(nullptr, kInspectTimer, 100, InspectOpenBox);
  std::string openError = std::string(msg::kCannotOpenFile) + "C:\\R&D\\DCdownload.txt" + msg::kNotOpened + "5" +
                          msg::kErrorCodeEnd + "Access Denied";
  ShowOneBox("error", "Uitlezen DC", openError, "Uitlezen DC   ", MessageIcon::Error);
  std::string capped = std::string(msg::kQuantityCapped) + "8712345678906  " + msg::kQuantityCappedAantal + "99999";
  ShowOneBox("warning", msg::kScanCaption, capped, msg::kScanCaption, MessageIcon::Warning);
}

LRESULT CALLBACK MainProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ACTIVATE:
      // The boxes come once the window is active, as in the programs, where
      // a box answers something the user or the window did.
      if (LOWORD(wp) != WA_INACTIVE && !g_demo.boxesShown) {
        g_demo.boxesShown = true;
        PostMessageA(wnd, kShowBoxes, 0, 0);
      }
      return DefWindowProcA(wnd, msg, wp, lp);
    case WM_SETFOCUS:
      SetFocus(g_demo.field);  // the line field keeps the focus, as in the programs
      return 0;
    case kShowBoxes:
      ShowBoxes();
      DestroyWindow(wnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(wnd, msg, wp, lp);
  }
}

void MakeMainWindow(HINSTANCE inst) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = inst;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "MsgboxDemo";
  RegisterClassA(&wc);
  g_demo.main = CreateWindowA("MsgboxDemo", "msgbox demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 560, 300,
                              nullptr, nullptr, inst, nullptr);
  g_demo.field = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24,
                               g_demo.main, nullptr, inst, nullptr);
  SetFocus(g_demo.field);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  g_demo.dir = __argv[1];
  if (__argc > 2 && lstrcmpiA(__argv[2], "/ALONE") == 0) {
    ShowBoxes();
    return 0;
  }
  MakeMainWindow(inst);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}
