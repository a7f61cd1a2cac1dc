// Resource ids of wedgelog's window WINDOW and its cross icon.
#pragma once

#define IDD_WINDOW 100
#define IDI_CANCELCROSS 200

#define IDC_STRING1 1001       /* ?STRING1 */
#define IDC_REGEL_PROMPT 1002  /* ?LOC:REGEL:PROMPT */
#define IDC_REGEL 1003         /* ?LOC:REGEL */
#define IDC_STRING2 1004       /* ?STRING2 */
#define IDC_BUTTONOK 1         /* ?BUTTONOK: IDOK, so Enter in the line field presses it */
#define IDC_CANCEL 1005        /* ?CANCEL: not IDCANCEL, so Escape does not close the window */
