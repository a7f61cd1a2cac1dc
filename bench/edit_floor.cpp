// The floor of typed lines reaching the disk: a window titled "edit floor"
// with one edit field. Each Enter appends the field's text and CR LF to the
// file named by the command line (default "floor.txt") at once and empties
// the field. The program ends 6 seconds after the last line, or 60 seconds
// after its start when none came.
#include <windows.h>

namespace {

HANDLE gFile = INVALID_HANDLE_VALUE;
HWND gEdit = nullptr;
WNDPROC gEditProc = nullptr;
DWORD gLastLine = 0;
bool gAnyLine = false;

void TakeLine() {
  char text[256];
  int length = GetWindowTextA(gEdit, text, sizeof text - 2);
  text[length] = '\r';
  text[length + 1] = '\n';
  DWORD written = 0;
  WriteFile(gFile, text, static_cast<DWORD>(length + 2), &written, nullptr);
  SetWindowTextA(gEdit, "");
  gLastLine = GetTickCount();
  gAnyLine = true;
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam == '\r') {
    TakeLine();
    return 0;
  }
  return CallWindowProcA(gEditProc, edit, message, wParam, lParam);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    DWORD quiet = GetTickCount() - gLastLine;
    if (quiet > (gAnyLine ? 6000u : 60000u)) DestroyWindow(window);
    return 0;
  }
  if (message == WM_SETFOCUS) {
    SetFocus(gEdit);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const char* name = commandLine && *commandLine ? commandLine : "floor.txt";
  gFile = CreateFileA(name, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (gFile == INVALID_HANDLE_VALUE) return 1;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "EditFloor";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("EditFloor", "edit floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 80, nullptr,
                              nullptr, instance, nullptr);
  gEdit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 260, 22, window,
                        nullptr, instance, nullptr);
  gEditProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(gEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SetFocus(gEdit);
  gLastLine = GetTickCount();
  SetTimer(window, 1, 100, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  CloseHandle(gFile);
  return 0;
}
