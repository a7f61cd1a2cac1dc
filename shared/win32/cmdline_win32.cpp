// The process command line on Windows, as the program was started.
#include <windows.h>

#include "cmdline.h"

CommandLine ProcessCommandLine() { return CommandLine::FromLine(GetCommandLineA()); }
