// The exported functions of CSP2.dll: each one hands the call to the
// simulated driver of that library's row of the model table, over the state
// file named by the environment.
#include "csp_api.h"
#include "simdriver.h"

namespace {

// One driver for the life of the library, so the state file read is kept
// between calls; the environment is looked at again at every call. Calls
// come from one thread at a time, as a download program makes them.
SimDriver& Csp2() {
  static SimDriver driver(*FindDriverLibrary("CSP2.dll"), SimPaths());
  driver.UsePaths(SimPathsFromEnvironment());
  return driver;
}

}  // namespace

extern "C" {

int32_t CSP_CALL csp2Init(int32_t portIndex) { return Csp2().Init(portIndex); }
int32_t CSP_CALL csp2ReadData(void) { return Csp2().Read(); }
int32_t CSP_CALL csp2GetPacket(char* buffer, int32_t index, int32_t maxLength) {
  return Csp2().Get(buffer, index, maxLength);
}
int32_t CSP_CALL csp2ClearData(void) { return Csp2().Clear(); }
int32_t CSP_CALL csp2Restore(void) { return Csp2().Restore(); }

}  // extern "C"
