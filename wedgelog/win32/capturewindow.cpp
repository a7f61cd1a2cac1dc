// The capture window on Windows: its dialog procedure, the WedgeWindow
// operations over its controls, the owner-drawn "Annuleer / Gereed" button
// with its red cross, and the search for the window of another run.
#include "capturewindow.h"

#include <algorithm>
#include <string>

#include "main.h"
#include "resource.h"
#include "runlock.h"
#include "win32/programicon.h"
#include "win32/showmessage.h"

namespace wedgelog {
namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMilliseconds = 1000;
// Looks for a pause of the collector, to flush the export file to the disk
// soon after it; a quarter second keeps that within 1.25 seconds of the last
// key.
constexpr UINT_PTR kPauseTimerId = 2;
constexpr UINT kPauseTimerMilliseconds = 250;
constexpr int kLineMaxChars = 128;
// How long a second start looks for the window of the run that has its
// export file, and how often (milliseconds).
constexpr DWORD kRunningWindowWait = 5000;
constexpr DWORD kRunningWindowPoll = 50;
constexpr int kCrossTextGap = 4;  // pixels beside a 16-pixel cross; grows with it

// Work that must wait until the focus or activation change that caused it is
// over: moving the focus from inside a focus change confuses the dialog.
constexpr UINT WM_APP_FIRSTDISPLAY = WM_APP + 1;
constexpr UINT WM_APP_LINEACCEPTED = WM_APP + 2;
constexpr UINT WM_APP_CANCELSELECTED = WM_APP + 3;
constexpr UINT WM_APP_LOSTACTIVATION = WM_APP + 4;

bool LeftButtonDown() { return (GetKeyState(VK_LBUTTON) & 0x8000) != 0; }

// The colour of trouble with the export file shown in the window.
constexpr COLORREF kProblemColour = RGB(192, 0, 0);

// WedgeWindow over the dialog's controls.
class CaptureWindow : public WedgeWindow {
 public:
  void Attach(HWND dialog) {
    dialog_ = dialog;
    instruction1_ = ControlText(IDC_STRING1);
    instruction2_ = ControlText(IDC_STRING2);
    AddStyle(IDC_STRING1, SS_PATHELLIPSIS);
    AddStyle(IDC_STRING2, SS_ENDELLIPSIS);
  }
  HWND Line() const { return GetDlgItem(dialog_, IDC_REGEL); }

  std::string LineText() override {
    char text[kLineMaxChars + 2] = {};
    int length = GetWindowTextA(Line(), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  void SetLineText(std::string_view text) override { SetWindowTextA(Line(), std::string(text).c_str()); }
  // The dialog selects the whole text of a field it gives the focus to; the
  // line field refuses that (LineFieldProc), so the caret stays at the end
  // and the next key adds to the half-typed line.
  void FocusLine() override { SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Line()), TRUE); }
  void MarkLineChanged() override { SendMessageA(Line(), EM_SETMODIFY, TRUE, 0); }
  void ShowProblem(std::string_view text) override;
  bool ShowsProblem() const { return showsProblem_; }
  void BringToTop() override {
    SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop(dialog_);
  }
  void Close() override {
    KillTimer(dialog_, kTimerId);
    KillTimer(dialog_, kPauseTimerId);
    EndDialog(dialog_, 0);
  }
  int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override {
    return ::ShowMessage(text, caption, icon);
  }

 private:
  std::string ControlText(int id) const {
    char text[256] = {};
    int length = GetDlgItemTextA(dialog_, id, text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  void SetFittedText(int id, const std::string& text);
  void ShowProblemLine(int id, const std::string& text);
  void AddStyle(int id, LONG_PTR style) const {
    HWND control = GetDlgItem(dialog_, id);
    SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | style);
  }

  HWND dialog_ = nullptr;
  std::string instruction1_;
  std::string instruction2_;
  bool showsProblem_ = false;
};

// The name of the window property that marks the capture window of the run
// holding `runLock`: the lock's key, its letters upper-cased as the lock
// compares them, so every name of one export file gives one tag.
std::string WindowTag(std::string runLock) {
  if (!runLock.empty()) CharUpperBuffA(&runLock[0], static_cast<DWORD>(runLock.size()));
  return RunLockKey(runLock);
}

// The window property that every capture window carries, whatever its
// export file.
constexpr const char* kCaptureWindowMark = "wedgelog capture window";

// True for the capture window of any wedgelog run. A window that lost the
// activation to another one does not take it back: two runs side by side
// would take it from each other without end, and the user chose the other.
bool IsCaptureWindow(HWND window) { return window != nullptr && GetPropA(window, kCaptureWindowMark) != nullptr; }

// Everything one run of the window needs; reached through the dialog's user data.
struct WindowState {
  WindowState(const WedgeOptions& options, ExportFile& exportFile, Clock& clock, const std::string& runLock)
      : main(options, exportFile, window, clock), tag(WindowTag(runLock)) {}
  CaptureWindow window;
  Main main;
  std::string tag;  // marks the window as the one of this run's export file
  HICON cross = nullptr;
  int crossSize = 16;
  WNDPROC cancelProc = nullptr;
  WNDPROC okProc = nullptr;
  WNDPROC lineProc = nullptr;
  // When this window last learnt that keys went elsewhere, on the clock of
  // the messages' times: an Enter made up to then ended its line before
  // those keys, however late it is taken (see Main::OkPressed).
  bool keysWentElsewhere = false;
  DWORD keysWentElsewhereAt = 0;
};

// Remembers the instant this window learnt that keys went elsewhere.
void RememberKeysElsewhere(WindowState* state, DWORD at) {
  state->keysWentElsewhere = true;
  state->keysWentElsewhereAt = at;
}

// True when the message being handled was made up to the instant of
// RememberKeysElsewhere: an Enter that waited in the input queue meanwhile.
bool MadeBeforeKeysElsewhere(const WindowState* state) {
  const DWORD made = static_cast<DWORD>(GetMessageTime());
  return state->keysWentElsewhere && static_cast<LONG>(made - state->keysWentElsewhereAt) <= 0;
}

WindowState* StateOf(HWND dialog) { return reinterpret_cast<WindowState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Sizes a static text to fit its text: measured in the control's own font
// by the same routine the control draws with, on one line (the control
// would wrap a text one pixel too narrow, and lose its last word). It never
// reaches past the window's client area.
void FitToText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  char text[256] = {};
  GetWindowTextA(control, text, sizeof text);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
  RECT need = {};
  DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);

  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  RECT client;
  GetClientRect(dialog, &client);
  LONG width = std::min(need.right, client.right - place.left);
  SetWindowPos(control, nullptr, 0, 0, width, need.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The trouble takes the place of the two instruction texts, one line each,
// in red; the keyboard focus stays where it is. A text too long for the
// window is shortened with "..." in the file's path, so the end of the
// message stays readable.
void CaptureWindow::ShowProblem(std::string_view text) {
  showsProblem_ = !text.empty();
  if (showsProblem_) {
    std::string_view first = text.substr(0, text.find('|'));
    std::string_view second = first.size() < text.size() ? text.substr(first.size() + 1) : std::string_view();
    ShowProblemLine(IDC_STRING1, std::string(first));
    ShowProblemLine(IDC_STRING2, std::string(second));
  } else {
    // Laid out for their own texts again, as when the window started: a
    // problem line's width, or its margin, would cut them.
    SetFittedText(IDC_STRING1, instruction1_);
    SetFittedText(IDC_STRING2, instruction2_);
  }
  InvalidateRect(dialog_, nullptr, TRUE);
}

// Sets a static text and sizes the control to fit it.
void CaptureWindow::SetFittedText(int id, const std::string& text) {
  SetWindowTextA(GetDlgItem(dialog_, id), text.c_str());
  FitToText(dialog_, id);
}

// A problem line is no wider than the window leaves right of the text's
// start, less a margin, so the red text keeps clear of the frame.
void CaptureWindow::ShowProblemLine(int id, const std::string& text) {
  SetFittedText(id, text);
  HWND control = GetDlgItem(dialog_, id);
  RECT client;
  RECT box;
  GetClientRect(dialog_, &client);
  GetWindowRect(control, &box);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&box), 2);
  RECT margin = {0, 0, 4, 0};
  MapDialogRect(dialog_, &margin);
  LONG room = client.right - box.left - margin.right;
  if (box.right - box.left > room) {
    SetWindowPos(control, nullptr, 0, 0, room, box.bottom - box.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The line field gets a plain one-pixel border instead of the sunken edge
// that edit controls give themselves.
void MakeFlat(HWND control) {
  SetWindowLongPtrA(control, GWL_EXSTYLE, GetWindowLongPtrA(control, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
  SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | WS_BORDER);
  SetWindowPos(control, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Centres the window on the screen, then moves it wholly inside the work
// area (the part of the desktop the task bar leaves free).
void PlaceWindow(HWND dialog) {
  RECT window;
  GetWindowRect(dialog, &window);
  LONG width = window.right - window.left;
  LONG height = window.bottom - window.top;
  LONG x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  LONG y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  RECT work;
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
  }
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Puts the caret at the end of the line field's text, with nothing selected.
void CaretToEnd(HWND line, WNDPROC lineProc) {
  LRESULT length = CallWindowProcA(lineProc, line, WM_GETTEXTLENGTH, 0, 0);
  CallWindowProcA(lineProc, line, EM_SETSEL, static_cast<WPARAM>(length), length);
}

// The keys by which the edit control pastes, cuts, deletes or undoes on its
// own, without a message the subclass would see: Ctrl+V, Ctrl+X, Ctrl+Z,
// Shift+Insert, Delete (and Shift+Delete).
bool IsEditingKey(UINT message, WPARAM wParam) {
  if (message == WM_CHAR) return wParam == 0x16 || wParam == 0x18 || wParam == 0x1A;
  if (wParam == VK_DELETE) return true;
  return wParam == VK_INSERT && (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// The line field takes keys only at the end of its text: whatever selected
// part of it (the dialog giving it the focus, a click, a drag, Ctrl+A) or
// moved the caret, the next key of the collector adds to the half-typed line
// instead of replacing it or landing in its middle. Nothing but keys changes
// it: paste, cut, delete, undo and the context menu that offers them are
// refused, since the collector uses none of them.
LRESULT CALLBACK LineFieldProc(HWND line, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = StateOf(GetParent(line));
  WNDPROC lineProc = state->lineProc;
  switch (message) {
    case EM_SETSEL: {
      LRESULT length = CallWindowProcA(lineProc, line, WM_GETTEXTLENGTH, 0, 0);
      return CallWindowProcA(lineProc, line, EM_SETSEL, static_cast<WPARAM>(length), length);
    }
    case WM_CHAR:
    case WM_KEYDOWN:
      if (IsEditingKey(message, wParam)) return 0;
      CaretToEnd(line, lineProc);
      return CallWindowProcA(lineProc, line, message, wParam, lParam);
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case WM_CONTEXTMENU:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_SETFOCUS: {
      LRESULT result = CallWindowProcA(lineProc, line, message, wParam, lParam);
      if (message != WM_MOUSEMOVE || (wParam & MK_LBUTTON)) CaretToEnd(line, lineProc);
      return result;
    }
    default:
      return CallWindowProcA(lineProc, line, message, wParam, lParam);
  }
}

// A character that reaches a button instead of the line field (the mouse
// holds a button pressed, which gives it the focus) is lost from the line:
// an interruption. Tab is the dialog's own navigation; Enter and Space
// press the button, as the dialog always has them do.
bool IsLostKey(UINT message, WPARAM wParam) { return message == WM_CHAR && wParam != '\t' && wParam != ' '; }

LRESULT CALLBACK OkButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = StateOf(GetParent(button));
  if (IsLostKey(message, wParam)) state->main.KeysMissed();
  return CallWindowProcA(state->okProc, button, message, wParam, lParam);
}

// "Annuleer / Gereed" keeps the button's own handling; after a click that
// did not close the window (the mouse let go outside the button), the focus
// it took on the press goes back to the line field.
LRESULT CALLBACK CancelButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(button);
  WindowState* state = StateOf(dialog);
  if (IsLostKey(message, wParam)) state->main.KeysMissed();
  LRESULT result = CallWindowProcA(state->cancelProc, button, message, wParam, lParam);
  if (message == WM_LBUTTONUP && GetFocus() == button) PostMessageA(dialog, WM_APP_CANCELSELECTED, 0, 0);
  return result;
}

// The cross has the system's small icon size, which grows with the DPI.
void DrawCancelButton(const DRAWITEMSTRUCT& item, HICON cross, int crossSize) {
  RECT frame = item.rcItem;
  bool pushed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(item.hDC, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

  char text[64] = {};
  int length = GetWindowTextA(item.hwndItem, text, sizeof text);
  HGDIOBJ old = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0)));
  SIZE textSize = {};
  GetTextExtentPoint32A(item.hDC, text, length, &textSize);

  // Icon and text side by side, centred together; both shift when pushed.
  int shift = pushed ? 1 : 0;
  int width = item.rcItem.right - item.rcItem.left;
  int height = item.rcItem.bottom - item.rcItem.top;
  int gap = MulDiv(kCrossTextGap, crossSize, 16);
  int left = item.rcItem.left + (width - (crossSize + gap + textSize.cx)) / 2 + shift;
  int iconTop = item.rcItem.top + (height - crossSize) / 2 + shift;
  int textTop = item.rcItem.top + (height - textSize.cy) / 2 + shift;
  DrawIconEx(item.hDC, left, iconTop, cross, crossSize, crossSize, 0, nullptr, DI_NORMAL);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  TextOutA(item.hDC, left + crossSize + gap, textTop, text, length);
  SelectObject(item.hDC, old);

  if (item.itemState & ODS_FOCUS) {
    InflateRect(&frame, -3, -3);
    DrawFocusRect(item.hDC, &frame);
  }
}

// The keyboard's witness: raw input from the keyboard also while another
// window is in front (RIDEV_INPUTSINK), so the window learns of keys that
// went elsewhere. Without it (registration refused) the lost activation
// alone tells.
void WatchKeyboard(HWND dialog, bool on) {
  RAWINPUTDEVICE keyboard = {1, 6, on ? static_cast<DWORD>(RIDEV_INPUTSINK) : static_cast<DWORD>(RIDEV_REMOVE),
                             on ? dialog : nullptr};
  RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
}

// A key pressed while this window was not in front went to another window.
void OnRawInput(WindowState* state, WPARAM wParam, LPARAM lParam) {
  if (GET_RAWINPUT_CODE_WPARAM(wParam) != RIM_INPUTSINK) return;
  RAWINPUT input;
  UINT size = sizeof input;
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) ==
      static_cast<UINT>(-1)) {
    return;
  }
  if (input.header.dwType != RIM_TYPEKEYBOARD || (input.data.keyboard.Flags & RI_KEY_BREAK) != 0) return;
  // Keys for the window of another wedgelog run are that run's lines.
  if (IsCaptureWindow(GetForegroundWindow())) return;
  RememberKeysElsewhere(state, static_cast<DWORD>(GetMessageTime()));  // the key's own instant
  state->main.KeysWentElsewhere();
}

// Window start: Main's start values, then the controls, the place on the
// screen and the timer; the window shows when this returns.
void StartWindow(HWND dialog, WindowState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  SetPropA(dialog, kCaptureWindowMark, dialog);
  SetPropA(dialog, state->tag.c_str(), dialog);
  state->window.Attach(dialog);
  SetProgramIcon(dialog);
  state->crossSize = GetSystemMetrics(SM_CXSMICON);
  state->cross = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_CANCELCROSS),
                                               IMAGE_ICON, state->crossSize, state->crossSize, 0));
  HWND cancel = GetDlgItem(dialog, IDC_CANCEL);
  state->cancelProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(cancel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CancelButtonProc)));
  HWND ok = GetDlgItem(dialog, IDC_BUTTONOK);
  state->okProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OkButtonProc)));
  state->lineProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(state->window.Line(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LineFieldProc)));
  SendMessageA(state->window.Line(), EM_LIMITTEXT, kLineMaxChars, 0);
  MakeFlat(state->window.Line());
  FitToText(dialog, IDC_STRING1);
  FitToText(dialog, IDC_REGEL_PROMPT);
  FitToText(dialog, IDC_STRING2);

  state->main.WindowStart();
  WatchKeyboard(dialog, true);
  PlaceWindow(dialog);
  SetTimer(dialog, kTimerId, kTimerMilliseconds, nullptr);
  SetTimer(dialog, kPauseTimerId, kPauseTimerMilliseconds, nullptr);
  PostMessageA(dialog, WM_APP_FIRSTDISPLAY, 0, 0);
}

void EndWindow(HWND dialog, WindowState* state) {
  WatchKeyboard(dialog, false);
  LockSetForegroundWindow(LSFW_UNLOCK);
  RemovePropA(dialog, kCaptureWindowMark);
  RemovePropA(dialog, state->tag.c_str());
  KillTimer(dialog, kTimerId);
  KillTimer(dialog, kPauseTimerId);
  SetWindowLongPtrA(GetDlgItem(dialog, IDC_CANCEL), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->cancelProc));
  SetWindowLongPtrA(GetDlgItem(dialog, IDC_BUTTONOK), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->okProc));
  SetWindowLongPtrA(state->window.Line(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->lineProc));
  if (state->cross) DestroyIcon(state->cross);
  state->cross = nullptr;
}

// True when the keyboard focus is on a control of this window other than the
// line field (not in another program, not in our message box).
bool FocusMovedWithin(HWND dialog) {
  HWND focus = GetFocus();
  return focus != nullptr && IsChild(dialog, focus) && focus != GetDlgItem(dialog, IDC_REGEL);
}

void OnCommand(HWND dialog, WindowState* state, int id, int code) {
  if (id == IDC_BUTTONOK && code == BN_CLICKED) {
    state->main.OkPressed(MadeBeforeKeysElsewhere(state));
  } else if (id == IDC_CANCEL && code == BN_CLICKED) {
    state->main.CancelPressed();
  } else if (id == IDC_CANCEL && code == BN_SETFOCUS) {
    // A press of the mouse gives the button the focus first; taking it away
    // then would cancel the click, so the mouse case waits for the release.
    if (!LeftButtonDown()) PostMessageA(dialog, WM_APP_CANCELSELECTED, 0, 0);
  } else if (id == IDC_REGEL && code == EN_SETFOCUS) {
    state->main.LineSelected();
  } else if (id == IDC_REGEL && code == EN_KILLFOCUS) {
    // A click on a button follows, which takes or ignores the line itself.
    HWND line = state->window.Line();
    if (!LeftButtonDown() && SendMessageA(line, EM_GETMODIFY, 0, 0)) {
      SendMessageA(line, EM_SETMODIFY, FALSE, 0);
      PostMessageA(dialog, WM_APP_LINEACCEPTED, 0, 0);
    }
  }
}

// Keys typed since the activation went to another window went there. The
// window of another wedgelog run (the user chose it; it keeps the
// activation) takes them as lines of its own export: only a line the switch
// broke in two is damaged here.
//
// This runs when the message WM_ACTIVATE posted is taken, perhaps well
// after keys typed before the switch came into the queue. Those keys are
// held against the later of the message's own time (the activation had gone
// by then) and now: no earlier than any of them, so none is taken for a line
// typed after the switch. A later instant only skips a whole line more.
void OnLostActivation(HWND dialog, WindowState* state) {
  const DWORD posted = static_cast<DWORD>(GetMessageTime());
  const DWORD now = GetTickCount();
  RememberKeysElsewhere(state, static_cast<LONG>(now - posted) > 0 ? now : posted);
  HWND front = GetForegroundWindow();
  if (front != dialog && IsCaptureWindow(front)) {
    if (GetWindowTextLengthA(state->window.Line()) > 0) state->main.KeysMissed();
  } else if (GetActiveWindow() != dialog) {
    state->main.LostActivation();
  } else {
    state->main.KeysMissed();  // already back: keys may have gone elsewhere meanwhile
  }
}

// The instruction texts turn red while they show trouble with the export file.
INT_PTR ColourStatic(HWND dialog, WindowState* state, HDC dc, HWND control) {
  if (!state->window.ShowsProblem()) return FALSE;
  if (control != GetDlgItem(dialog, IDC_STRING1) && control != GetDlgItem(dialog, IDC_STRING2)) return FALSE;
  SetTextColor(dc, kProblemColour);
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

INT_PTR CALLBACK CaptureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    StartWindow(dialog, reinterpret_cast<WindowState*>(lParam));
    return FALSE;  // the focus is set: the line field
  }
  WindowState* state = StateOf(dialog);
  if (state == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      OnCommand(dialog, state, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_TIMER:
      if (wParam == kTimerId) state->main.TimerTick();
      if (wParam == kPauseTimerId) state->main.PauseTimerTick();
      return TRUE;
    case WM_ACTIVATE:
      // While the window is in front, other programs may not take the
      // foreground (a pop-up would take the collector's keys); the user's
      // own click still can, and Windows then lifts the lock.
      if (LOWORD(wParam) == WA_INACTIVE) {
        PostMessageA(dialog, WM_APP_LOSTACTIVATION, 0, 0);
      } else {
        LockSetForegroundWindow(LSFW_LOCK);
      }
      return FALSE;
    case WM_INPUT:
      OnRawInput(state, wParam, lParam);
      return FALSE;  // the default handling frees the input
    case WM_APP_FIRSTDISPLAY:
      state->main.FirstDisplay();
      return TRUE;
    case WM_APP_LINEACCEPTED:
      if (FocusMovedWithin(dialog)) state->main.LineAccepted();
      return TRUE;
    case WM_APP_CANCELSELECTED:
      if (GetFocus() == GetDlgItem(dialog, IDC_CANCEL)) state->main.CancelSelected();
      return TRUE;
    case WM_APP_LOSTACTIVATION:
      OnLostActivation(dialog, state);
      return TRUE;
    case WM_DRAWITEM:
      if (wParam == IDC_CANCEL) {
        DrawCancelButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), state->cross, state->crossSize);
      }
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(dialog, state, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_QUERYENDSESSION:
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, state->main.EndSessionQuery() ? TRUE : FALSE);
      return TRUE;
    case WM_ENDSESSION:
      // Windows ends the process when this returns: the export file must be
      // on disk and closed by then.
      if (wParam) state->main.SessionEnds();
      return TRUE;
    case WM_DESTROY:
      EndWindow(dialog, state);
      return FALSE;
    default:
      return FALSE;
  }
}

// The top-level window that carries the property `tag`.
struct TagSearch {
  const char* tag;
  HWND found;
};

BOOL CALLBACK MatchTag(HWND window, LPARAM param) {
  TagSearch& search = *reinterpret_cast<TagSearch*>(param);
  if (GetPropA(window, search.tag) == nullptr) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

void Win32Desktop::RunCaptureWindow(const WedgeOptions& options, ExportFile& exportFile, Clock& clock,
                                    const std::string& runLock) {
  WindowState state(options, exportFile, clock, runLock);
  DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_WINDOW), nullptr, &CaptureDialogProc,
                  reinterpret_cast<LPARAM>(&state));
}

// The other run takes its lock before it builds its window, so a window
// started a moment ago may not be there yet. The user started this process,
// which lets it hand the foreground to another program's window.
void Win32Desktop::ShowRunningWindow(const std::string& runLock) {
  const std::string tag = WindowTag(runLock);
  for (DWORD waited = 0; waited <= kRunningWindowWait; waited += kRunningWindowPoll) {
    TagSearch search = {tag.c_str(), nullptr};
    EnumWindows(&MatchTag, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      SetWindowPos(search.found, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetForegroundWindow(search.found);
      return;
    }
    Sleep(kRunningWindowPoll);
  }
}

int Win32Desktop::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  return ::ShowMessage(text, caption, icon);
}

}  // namespace wedgelog
