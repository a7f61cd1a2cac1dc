// The exported functions of Csp32.dll, the driver library of the CS2000:
// each one hands the call to a simulated CS2000 driver over the state file
// named by the environment.
#include "csp_api.h"
#include "simdriver.h"

namespace {

SimDriver Csp32() { return SimDriver(SimModel::CS2000, SimPathsFromEnvironment()); }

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
