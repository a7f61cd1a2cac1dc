// The exported functions of CSP2.dll, the driver library of the CS1504:
// each one hands the call to a simulated CS1504 driver over the state file
// named by the environment.
#include "csp_api.h"
#include "simdriver.h"

namespace {

SimDriver Csp2() { return SimDriver(SimModel::CS1504, SimPathsFromEnvironment()); }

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
