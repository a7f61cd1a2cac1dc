// Resource ids of scan's progress window.
#pragma once

#define IDD_COMWINDOW 100
#define IDC_BEZIGPROMPT 1  // the "busy" prompt: the phase or port-probe text
#define IDC_FASE 2         // the progress bar: the phase, range 0 to 5
