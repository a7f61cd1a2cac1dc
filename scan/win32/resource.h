// Resource ids of scan's progress window COMWINDOW.
#pragma once

#define IDD_COMWINDOW 100
#define IDC_BEZIGPROMPT 1  // ?BEZIGPROMPT: the phase or port-probe text
#define IDC_FASE 2         // ?LOC:FASE: the progress bar, range 0 to 5
