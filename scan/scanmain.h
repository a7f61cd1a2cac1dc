// Main of scan and the whole program run: the start (settings file check,
// settings, command line), the delete run, the export file's creation, the
// phase machine that COMWINDOW's timer drives, and the end (error file
// closed, LastError written).
#pragma once

#include "scanrun.h"

// Runs Main once with `services`. Its settings manager must be open.
void Main(const ScanServices& services);

// The whole program: opens services.settings on ".\scan.INI", runs Main,
// closes the settings manager (which writes its bookkeeping section, and
// so makes scan.INI when it was missing). Returns the exit status, always 0.
int RunScanProgram(const ScanServices& services);
