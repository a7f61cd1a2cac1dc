// A stand-in CSP2.dll for scan's end-to-end tests that exports every
// function of the library but csp2GetPacket: scan must refuse it and name
// the function, before it calls any of the others (each of which would
// show, by its result, that it was called).
#define CSP_BUILDING_DLL
#include "csp_api.h"

extern "C" {

CSP_EXPORT int32_t CSP_CALL csp2Init(int32_t) { return 99; }
CSP_EXPORT int32_t CSP_CALL csp2ReadData(void) { return 99; }
CSP_EXPORT int32_t CSP_CALL csp2ClearData(void) { return 99; }
CSP_EXPORT int32_t CSP_CALL csp2Restore(void) { return 99; }

}  // extern "C"
