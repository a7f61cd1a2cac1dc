// The progress window on Win32: a modeless dialog with its own message loop, so it
// can stay hidden for the whole run when the setting Window is 0.
#include "comwindow.h"

#include <commctrl.h>

#include "resource.h"
#include "win32/programicon.h"
#include "win32/showmessage.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMilliseconds = 10;
constexpr int kPromptPoints = 9;

// The work that follows a redraw holds up the thread, and on some systems
// (Wine among them) what a window has drawn reaches the screen only when its
// thread next looks at its message queue. One look, which leaves every
// message in the queue, puts the new text and bar on the screen before the
// work starts.
void PutDrawingOnScreen() {
  MSG pending;
  PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace

void ComWindow::Run(bool visible, TimerHandler& handler) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  timerHandler_ = &handler;
  closeRequested_ = false;
  dialog_ = CreateDialogParamA(instance_, MAKEINTRESOURCEA(IDD_COMWINDOW), nullptr, DialogProc,
                               reinterpret_cast<LPARAM>(this));
  if (dialog_ != nullptr) {
    if (visible) ShowWindow(dialog_, SW_SHOW);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  dialog_ = nullptr;
  timerHandler_ = nullptr;
}

void ComWindow::SetPrompt(std::string_view text) {
  if (dialog_ == nullptr) return;
  SetDlgItemTextA(dialog_, IDC_BEZIGPROMPT, std::string(text).c_str());
  // A phase (the port probe above all) holds up the message loop: paint the
  // new text now, or it would never be seen.
  UpdateWindow(GetDlgItem(dialog_, IDC_BEZIGPROMPT));
  PutDrawingOnScreen();
}

void ComWindow::Redraw(std::uint8_t fase) {
  if (dialog_ == nullptr) return;
  SendDlgItemMessageA(dialog_, IDC_FASE, PBM_SETPOS, fase, 0);
  RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PutDrawingOnScreen();
}

void ComWindow::RequestClose() {
  if (dialog_ == nullptr) return;
  closeRequested_ = true;
  PostMessageA(dialog_, WM_CLOSE, 0, 0);
}

int ComWindow::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  return ::ShowMessage(text, caption, icon);
}

INT_PTR CALLBACK ComWindow::DialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    reinterpret_cast<ComWindow*>(lParam)->OnInitDialog(dialog);
    return TRUE;
  }
  auto* self = reinterpret_cast<ComWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_TIMER:
      // Also arrives from the loop of a message box that a phase shows; the
      // phase machine itself ignores those.
      if (self->timerHandler_ != nullptr) self->timerHandler_->OnTimer();
      return TRUE;
    case WM_CLOSE:
      // Only the program closes this window, after "Gereed".
      if (self->closeRequested_) DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    default:
      return FALSE;
  }
}

void ComWindow::OnInitDialog(HWND dialog) {
  dialog_ = dialog;
  SetProgramIcon(dialog);
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(kPromptPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  promptFont_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  SendDlgItemMessageA(dialog, IDC_BEZIGPROMPT, WM_SETFONT, reinterpret_cast<WPARAM>(promptFont_), FALSE);
  SendDlgItemMessageA(dialog, IDC_FASE, PBM_SETRANGE, 0, MAKELPARAM(0, 5));
  SetTimer(dialog, kTimerId, kTimerMilliseconds, nullptr);
}

void ComWindow::OnDestroy() {
  KillTimer(dialog_, kTimerId);
  if (promptFont_ != nullptr) DeleteObject(promptFont_);
  promptFont_ = nullptr;
  PostQuitMessage(0);
}
