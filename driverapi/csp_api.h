// The exported functions of the scanner maker's driver libraries, as this
// program calls them: C linkage, undecorated names, stdcall on 32-bit
// Windows, signed 32-bit arguments and results, the record buffer by address.
// CSP2.dll: csp2*; Csp32.dll: csp*.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define CSP_CALL __stdcall
#else
#define CSP_CALL
#endif

#if defined(CSP_BUILDING_DLL) && defined(_WIN32)
#define CSP_EXPORT __declspec(dllexport)
#else
#define CSP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

CSP_EXPORT int32_t CSP_CALL cspInit(int32_t portIndex);
CSP_EXPORT int32_t CSP_CALL cspReadData(void);
CSP_EXPORT int32_t CSP_CALL cspGetBarcode(char* buffer, int32_t index, int32_t maxLength);
CSP_EXPORT int32_t CSP_CALL cspClearBarCodes(void);
CSP_EXPORT int32_t CSP_CALL cspRestore(void);
CSP_EXPORT int32_t CSP_CALL cspPowerDown(void);

CSP_EXPORT int32_t CSP_CALL csp2Init(int32_t portIndex);
CSP_EXPORT int32_t CSP_CALL csp2ReadData(void);
CSP_EXPORT int32_t CSP_CALL csp2GetPacket(char* buffer, int32_t index, int32_t maxLength);
CSP_EXPORT int32_t CSP_CALL csp2ClearData(void);
CSP_EXPORT int32_t CSP_CALL csp2Restore(void);

#ifdef __cplusplus
}
#endif
