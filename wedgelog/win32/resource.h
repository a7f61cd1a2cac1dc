// Resource ids of wedgelog's capture window and its cross icon.
#pragma once

#define IDD_WINDOW 100
#define IDI_CANCELCROSS 200

#define IDC_STRING1 1001       /* the first line of instructions */
#define IDC_REGEL_PROMPT 1002  /* the label "Regel:" */
#define IDC_REGEL 1003         /* the line field */
#define IDC_STRING2 1004       /* the second line of instructions */
#define IDC_BUTTONOK 1         /* "Ok": IDOK, so Enter in the line field presses it */
#define IDC_CANCEL 1005        /* "Annuleer / Gereed": not IDCANCEL, so Escape does not close the window */
