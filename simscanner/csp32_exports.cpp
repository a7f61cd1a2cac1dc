// The exported functions of Csp32.dll: each one hands the call to the
// simulated driver of that library's row of the model table, over the state
// file named by the environment.
#include "csp_api.h"
#include "simdriver.h"

namespace {

// One driver for the life of the library, so the state file read is kept
// between calls; the environment is looked at again at every call. Calls
// come from one thread at a time, as a download program makes them.
SimDriver& Csp32() {
  static SimDriver driver(*FindDriverLibrary("Csp32.dll"), SimPaths());
  driver.UsePaths(SimPathsFromEnvironment());
  return driver;
}

}  // namespace

extern "C" {

int32_t CSP_CALL cspInit(int32_t portIndex) { return Csp32().Init(portIndex); }
int32_t CSP_CALL cspReadData(void) { return Csp32().Read(); }
int32_t CSP_CALL cspGetBarcode(char* buffer, int32_t index, int32_t maxLength) {
  return Csp32().Get(buffer, index, maxLength);
}
int32_t CSP_CALL cspClearBarCodes(void) { return Csp32().Clear(); }
int32_t CSP_CALL cspRestore(void) { return Csp32().Restore(); }
int32_t CSP_CALL cspPowerDown(void) { return Csp32().PowerDown(); }

}  // extern "C"
