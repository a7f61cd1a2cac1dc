// The program's own icon on its window.
#include "win32/programicon.h"

void SetProgramIcon(HWND window) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // Shared icons belong to the system's icon cache: nothing to free.
  auto load = [instance](int widthMetric, int heightMetric) {
    return reinterpret_cast<LPARAM>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON,
                                               GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                               LR_SHARED));
  };
  SendMessageA(window, WM_SETICON, ICON_BIG, load(SM_CXICON, SM_CYICON));
  SendMessageA(window, WM_SETICON, ICON_SMALL, load(SM_CXSMICON, SM_CYSMICON));
}
