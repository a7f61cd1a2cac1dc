// The scanner models and their driver libraries, written once: which
// library serves a model, the names its functions are exported under, and
// the model's record layout, the length asked for and its init message.
// scan's link, its run-time loader, the test fake, the simulated scanner,
// the fuzzer and the probe tool all read these tables. A further model on
// one of the two libraries is one more row of kScannerModels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The two driver libraries. Each has an interface of its own in scan
// (scannerdriver.h): CSP2.dll has no power-down call.
enum class DriverLibrary { Csp2, Csp32 };

// One driver library: its file name and the exported names of its
// functions, undecorated (on 32-bit Windows they are stdcall all the same).
// `powerDown` is nullptr for a library without that call.
struct DriverLibraryInfo {
  DriverLibrary library;
  const char* fileName;
  const char* init;
  const char* read;
  const char* get;
  const char* clear;
  const char* restore;
  const char* powerDown;
};

inline constexpr DriverLibraryInfo kDriverLibraries[] = {
    {DriverLibrary::Csp2, "CSP2.dll", "csp2Init", "csp2ReadData", "csp2GetPacket", "csp2ClearData", "csp2Restore",
     nullptr},
    {DriverLibrary::Csp32, "Csp32.dll", "cspInit", "cspReadData", "cspGetBarcode", "cspClearBarCodes", "cspRestore",
     "cspPowerDown"},
};

constexpr const DriverLibraryInfo& LibraryInfo(DriverLibrary library) {
  return library == DriverLibrary::Csp2 ? kDriverLibraries[0] : kDriverLibraries[1];
}

// One scanner model: its code in scan.ini (upper case), its library, its
// record layout (bytes before and after the barcode's text, which the
// library's byte count includes), the most bytes a record fetch asks for,
// and the first line of the message when no port answers, up to the port
// number.
struct ScannerModel {
  const char* code;
  DriverLibrary library;
  std::size_t frameBefore;
  std::size_t frameAfter;
  std::int32_t maxLength;
  const char* initErrorText;
};

// The rows may stand in any order: a model is found by its exact code, and
// the conversion fuzzer reaches every row by its number, whatever the order.
inline constexpr ScannerModel kScannerModels[] = {
    {"CS2000", DriverLibrary::Csp32, 1, 0, 80,
     "Initialisatie fout van de CS2000-scanner.|Is de scanner juist aangesloten (op Com"},
    {"CS1504", DriverLibrary::Csp2, 2, 4, 63,
     "Initialisatie fout van de CS1504-scanner.|Is de scanner juist aangesloten (op Com"},
};

// The model whose code is `code` exactly (after trailing spaces are
// dropped); nullptr for any other code.
constexpr const ScannerModel* FindScannerModel(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  for (const ScannerModel& model : kScannerModels)
    if (code == model.code) return &model;
  return nullptr;
}
