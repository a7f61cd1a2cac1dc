// ShowMessage on Windows: a modal box built in code (an in-memory dialog
// template, so a static library can carry it) because the system's own
// message box lets Escape and the close box dismiss it. Only its "OK" button
// closes this one.
#include "win32/showmessage.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// Layout in dialog-like units of the message font: a quarter of its average
// character width across, an eighth of its height down.
constexpr int kMarginX = 10;
constexpr int kMarginY = 10;
constexpr int kIconGapX = 6;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kTextControlId = 100;
constexpr int kIconControlId = 101;

// Everything the box needs, handed over as the creation parameter and kept
// in the dialog's user data.
struct MessageBoxState {
  std::string text;
  std::string caption;
  MessageIcon icon;
  HFONT font = nullptr;
  bool ownsFont = false;
};

// A dialog without controls and with an empty title: the controls and the
// caption are made in WM_INITDIALOG, sized to the text.
struct EmptyDialogTemplate {
  DLGTEMPLATE header;
  WORD menu;         // no menu
  WORD windowClass;  // the predefined dialog class
  WORD title;        // empty
};
static_assert(offsetof(EmptyDialogTemplate, menu) == 18, "dialog template must be packed");

EmptyDialogTemplate MakeTemplate() {
  EmptyDialogTemplate t = {};
  t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
  return t;
}

HFONT MessageFont(bool* owned) {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    if (HFONT font = CreateFontIndirectA(&metrics.lfMessageFont)) {
      *owned = true;
      return font;
    }
  }
  *owned = false;
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Average character width and height of the font, the base of the layout.
SIZE FontUnits(HDC dc) {
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SIZE size;
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
  return SIZE{(size.cx / 26 + 1) / 2, tm.tmHeight};
}

// Word-wraps the text at maxWidth exactly as the static control draws it
// ("&" is no mnemonic, over-long words break like in an edit control);
// returns the size it takes.
SIZE MeasureText(HDC dc, const std::string& text, int maxWidth) {
  RECT r = {0, 0, maxWidth, 0};
  DrawTextA(dc, text.c_str(), -1, &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
  return SIZE{r.right, r.bottom};
}

RECT WorkAreaNear(HWND wnd) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(MonitorFromWindow(wnd, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Window size for a client area of the given size, frame and caption included.
SIZE FrameSize(HWND dlg, int clientWidth, int clientHeight) {
  RECT r = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dlg, GWL_EXSTYLE)));
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Where the parts of the box go, in client pixels.
struct BoxLayout {
  RECT icon;
  RECT text;
  RECT button;
  SIZE client;
};

// Lays out the box for its text: icon at the left, the text wrapped beside
// it (at half the work area, or at its whole width when the text would not
// fit on the screen otherwise), "OK" centred below. The box is at least wide
// enough for its button and its caption.
BoxLayout ComputeLayout(HWND dlg, const MessageBoxState& state, const RECT& work) {
  HDC dc = GetDC(dlg);
  HGDIOBJ oldFont = SelectObject(dc, state.font);
  const SIZE unit = FontUnits(dc);
  const int marginX = MulDiv(kMarginX, unit.cx, 4);
  const int marginY = MulDiv(kMarginY, unit.cy, 8);
  const int gapX = MulDiv(kIconGapX, unit.cx, 4);
  const SIZE button = {MulDiv(kButtonWidth, unit.cx, 4), MulDiv(kButtonHeight, unit.cy, 8)};
  const SIZE icon = {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
  const SIZE frame = FrameSize(dlg, 0, 0);
  const int workWidth = work.right - work.left;
  const int widestText = workWidth - frame.cx - 2 * marginX - icon.cx - gapX;

  SIZE text = MeasureText(dc, state.text, workWidth / 2);
  const int fixedHeight = frame.cy + 3 * marginY + button.cy;
  if (fixedHeight + text.cy > work.bottom - work.top && widestText > workWidth / 2) {
    text = MeasureText(dc, state.text, widestText);
  }
  SIZE caption = {};
  GetTextExtentPoint32A(dc, state.caption.c_str(), static_cast<int>(state.caption.size()), &caption);
  SelectObject(dc, oldFont);
  ReleaseDC(dlg, dc);

  const int captionWidth = caption.cx + 3 * GetSystemMetrics(SM_CXSIZE);
  int clientWidth = marginX + icon.cx + gapX + text.cx + marginX;
  clientWidth = std::max<LONG>(clientWidth, button.cx + 2 * marginX);
  clientWidth = std::max<LONG>(clientWidth, std::min<LONG>(captionWidth, workWidth - frame.cx));
  const int bodyHeight = std::max<LONG>(icon.cy, text.cy);
  const int textTop = marginY + (bodyHeight - text.cy) / 2;  // a short text stands level with the icon
  const int buttonTop = marginY + bodyHeight + marginY;
  const int textLeft = marginX + icon.cx + gapX;

  BoxLayout layout;
  layout.icon = RECT{marginX, marginY, marginX + icon.cx, marginY + icon.cy};
  layout.text = RECT{textLeft, textTop, textLeft + text.cx, textTop + text.cy};
  layout.button = RECT{(clientWidth - button.cx) / 2, buttonTop, (clientWidth + button.cx) / 2 ,
                       buttonTop + button.cy};
  layout.client = SIZE{clientWidth, buttonTop + button.cy + marginY};
  return layout;
}

HWND MakeControl(HWND dlg, const char* cls, const char* text, DWORD style, const RECT& r, int id) {
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dlg, GWLP_HINSTANCE));
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst,
                         nullptr);
}

// Makes the icon, the text and the button and sizes the box around them.
// The text control draws with the same rules the measuring used: "&" is no
// mnemonic, over-long words break as in an edit control.
void MakeControls(HWND dlg, const MessageBoxState& state) {
  const RECT work = WorkAreaNear(GetWindow(dlg, GW_OWNER) ? GetWindow(dlg, GW_OWNER) : dlg);
  const BoxLayout layout = ComputeLayout(dlg, state, work);
  HWND iconWnd = MakeControl(dlg, "STATIC", "", SS_ICON, layout.icon, kIconControlId);
  HICON icon = LoadIconA(nullptr, state.icon == MessageIcon::Error ? IDI_HAND : IDI_EXCLAMATION);
  SendMessageA(iconWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  HWND textWnd = MakeControl(dlg, "STATIC", state.text.c_str(), SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                             layout.text, kTextControlId);
  HWND okWnd = MakeControl(dlg, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, layout.button, IDOK);
  SendMessageA(textWnd, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  SendMessageA(okWnd, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  const SIZE frame = FrameSize(dlg, layout.client.cx, layout.client.cy);
  SetWindowPos(dlg, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centres the box over its owner (over the work area when it has none, or
// the owner is not on screen), then keeps it inside the work area, its top
// left corner last so the caption stays reachable.
void CentreOverOwner(HWND dlg) {
  HWND owner = GetWindow(dlg, GW_OWNER);
  const RECT work = WorkAreaNear(owner ? owner : dlg);
  RECT around = work;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
  RECT box;
  GetWindowRect(dlg, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  int x = around.left + ((around.right - around.left) - width) / 2;
  int y = around.top + ((around.bottom - around.top) - height) / 2;
  x = std::max<LONG>(work.left, std::min<LONG>(x, work.right - width));
  y = std::max<LONG>(work.top, std::min<LONG>(y, work.bottom - height));
  SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Leaves only "Move" in the system menu, so neither the menu nor the close
// box in the title bar can close the box.
void KeepOnlyMoveInSystemMenu(HWND dlg) {
  HMENU menu = GetSystemMenu(dlg, FALSE);
  if (!menu) return;
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    if (GetMenuItemID(menu, i) != SC_MOVE) DeleteMenu(menu, i, MF_BYPOSITION);
  }
}

INT_PTR OnInitDialog(HWND dlg, MessageBoxState* state) {
  SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  SetWindowTextA(dlg, state->caption.c_str());
  state->font = MessageFont(&state->ownsFont);
  MakeControls(dlg, *state);
  CentreOverOwner(dlg);
  KeepOnlyMoveInSystemMenu(dlg);
  SendMessageA(dlg, DM_SETDEFID, IDOK, 0);
  SetFocus(GetDlgItem(dlg, IDOK));
  return FALSE;  // the focus is set
}

INT_PTR CALLBACK MessageBoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      return OnInitDialog(dlg, reinterpret_cast<MessageBoxState*>(lp));
    case WM_COMMAND:
      // Enter, Space or a click on "OK" close the box; Escape, Alt+F4 and a
      // close request arrive as IDCANCEL and are ignored.
      if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) EndDialog(dlg, IDOK);
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) return TRUE;
      return FALSE;
    case WM_CLOSE:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  MessageBoxState state;
  state.text = MessageBoxText(text);
  state.caption = MessageBoxCaption(caption);
  state.icon = icon;
  HWND focusBefore = GetFocus();
  HWND owner = GetActiveWindow();

  alignas(DWORD) EmptyDialogTemplate tpl = MakeTemplate();
  INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tpl.header, owner, MessageBoxProc,
                                           reinterpret_cast<LPARAM>(&state));
  if (result == -1) {
    // The box could not be made: the system's own box still gets the
    // message to the user.
    MessageBoxA(owner, state.text.c_str(), state.caption.c_str(),
                MB_OK | (icon == MessageIcon::Error ? MB_ICONHAND : MB_ICONEXCLAMATION));
  }

  // The font outlives the box's controls, which use it until they are gone.
  if (state.ownsFont) DeleteObject(state.font);
  if (focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
  return IDOK;
}
