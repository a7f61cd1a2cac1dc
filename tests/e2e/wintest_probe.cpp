// A minimal window for the end-to-end harness's own test: one edit field;
// Enter writes what was typed to the file named on the command line and ends
// the program with exit code 3.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

WNDPROC g_editProc = nullptr;  // the edit control's own procedure, for chaining
std::string g_outPath;

void WriteTypedText(HWND edit) {
  char text[256] = {};
  GetWindowTextA(edit, text, sizeof text);
  if (FILE* f = std::fopen(g_outPath.c_str(), "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    WriteTypedText(edit);
    PostQuitMessage(3);
    return 0;
  }
  return CallWindowProcA(g_editProc, edit, msg, wp, lp);
}

LRESULT CALLBACK FrameProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS) {
    SetFocus(GetWindow(wnd, GW_CHILD));
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(wnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmdLine, int) {
  g_outPath = cmdLine;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = inst;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "WintestProbe";
  RegisterClassA(&wc);
  HWND frame = CreateWindowA("WintestProbe", "wintest probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             100, 100, 300, 120, nullptr, nullptr, inst, nullptr);
  HWND edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10,
                            260, 24, frame, nullptr, inst, nullptr);
  g_editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SetFocus(edit);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return static_cast<int>(m.wParam);
}
