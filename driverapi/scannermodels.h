// The scanner models and their driver libraries, written once: which
// library serves a model, the names its functions are exported under, how
// its reset is judged, and the model's record layout, the length asked for
// and its init message. scan's link, its run-time loaders, the test fake,
// the simulated scanner, the fuzzer and the probe tool all read these
// tables. A further model is one more row of kScannerModels; a further
// library one more row of kDriverLibraries and its export list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Which call's result tells whether a library's reset worked: the restore
// of the port, or the power-down that follows it (the restore's result is
// then ignored).
enum class ResetResult { Restore, PowerDown };

// One driver library: its file name and the exported names of its
// functions, undecorated (on 32-bit Windows they are stdcall all the same).
// `powerDown` is nullptr for a library without that call.
struct DriverLibraryInfo {
  const char* fileName;
  const char* init;
  const char* read;
  const char* get;
  const char* clear;
  const char* restore;
  const char* powerDown;
  ResetResult resetResult;
};

inline constexpr DriverLibraryInfo kDriverLibraries[] = {
    {"CSP2.dll", "csp2Init", "csp2ReadData", "csp2GetPacket", "csp2ClearData", "csp2Restore", nullptr,
     ResetResult::Restore},
    {"Csp32.dll", "cspInit", "cspReadData", "cspGetBarcode", "cspClearBarCodes", "cspRestore", "cspPowerDown",
     ResetResult::PowerDown},
};

// The library whose file name is `fileName` exactly; nullptr for any other.
constexpr const DriverLibraryInfo* FindDriverLibrary(std::string_view fileName) {
  for (const DriverLibraryInfo& library : kDriverLibraries)
    if (fileName == library.fileName) return &library;
  return nullptr;
}

// One scanner model: its code in scan.ini (upper case), its library (a row
// of kDriverLibraries), its record layout (bytes before and after the
// barcode's text, which the library's byte count includes), the most bytes
// a record fetch asks for, and the first line of the message when no port
// answers, up to the port number.
struct ScannerModel {
  const char* code;
  const DriverLibraryInfo* library;
  std::size_t frameBefore;
  std::size_t frameAfter;
  std::int32_t maxLength;
  const char* initErrorText;
};

// The rows may stand in any order: a model is found by its exact code, and
// the conversion fuzzer reaches every row by its number, whatever the order.
inline constexpr ScannerModel kScannerModels[] = {
    {"CS2000", FindDriverLibrary("Csp32.dll"), 1, 0, 80,
     "Initialisatie fout van de CS2000-scanner.|Is de scanner juist aangesloten (op Com"},
    {"CS1504", FindDriverLibrary("CSP2.dll"), 2, 4, 63,
     "Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com"},
};

// The model a scan.ini without a Device key names, which is also the one a
// fresh simulated scanner holds before its file is read.
inline constexpr const char* kDefaultModelCode = "CS1504";

// Every row's facts fit together: a model names a library of the table, and
// a library whose reset is judged by its power-down has one.
constexpr bool ModelTablesAgree() {
  for (const ScannerModel& model : kScannerModels) {
    bool found = false;
    for (const DriverLibraryInfo& library : kDriverLibraries) found = found || model.library == &library;
    if (!found) return false;
  }
  for (const DriverLibraryInfo& library : kDriverLibraries)
    if (library.resetResult == ResetResult::PowerDown && library.powerDown == nullptr) return false;
  return true;
}
static_assert(ModelTablesAgree(), "a model names a library missing from kDriverLibraries, or a power-down is missing");

// The model whose code is `code` exactly (after trailing spaces are
// dropped); nullptr for any other code.
constexpr const ScannerModel* FindScannerModel(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  for (const ScannerModel& model : kScannerModels)
    if (code == model.code) return &model;
  return nullptr;
}
// (A default code without a row makes this no constant expression.)
static_assert(FindScannerModel(kDefaultModelCode)->code == std::string_view(kDefaultModelCode),
              "the default model is not a row of kScannerModels");
