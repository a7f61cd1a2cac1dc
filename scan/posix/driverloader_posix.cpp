// scan's DriverLoader in the native build: the simulated drivers are linked
// into the program (simscanner/), so a library's functions are found by
// their exported names among the driver functions linked in, as a loaded
// DLL's would be, and each call goes straight to the C function of that
// name.
#include <cstring>
#include <map>
#include <string>

#include "bounddriver.h"
#include "csp_api.h"
#include "scannerdriver.h"

namespace {

// The driver functions linked into the program, by their exported names:
// what a DLL's export table is on Windows.
struct LinkedFunction {
  const char* name;
  BoundDriver::AnyFunction function;
};

template <typename Function>
LinkedFunction Linked(const char* name, Function function) {
  return {name, reinterpret_cast<BoundDriver::AnyFunction>(function)};
}

const LinkedFunction kLinkedFunctions[] = {
    Linked("csp2Init", &::csp2Init),       Linked("csp2ReadData", &::csp2ReadData),
    Linked("csp2GetPacket", &::csp2GetPacket), Linked("csp2ClearData", &::csp2ClearData),
    Linked("csp2Restore", &::csp2Restore), Linked("cspInit", &::cspInit),
    Linked("cspReadData", &::cspReadData), Linked("cspGetBarcode", &::cspGetBarcode),
    Linked("cspClearBarCodes", &::cspClearBarCodes), Linked("cspRestore", &::cspRestore),
    Linked("cspPowerDown", &::cspPowerDown),
};

BoundDriver::AnyFunction FindLinked(const char* name) {
  for (const LinkedFunction& linked : kLinkedFunctions)
    if (std::strcmp(linked.name, name) == 0) return linked.function;
  return nullptr;
}

// Binds each library once, at its first load; a library with a name that
// is not linked in is refused as a DLL lacking that function would be.
class LinkedDriverLoader final : public DriverLoader {
 public:
  ScannerDriver* Load(const DriverLibraryInfo& library, LibraryLoad& load) override {
    const auto kept = bound_.find(&library);
    if (kept != bound_.end()) return &kept->second;
    BoundDriver driver;
    std::string missing;
    if (!driver.Bind(library, FindLinked, missing)) {
      load.problem = LoadProblem::FunctionMissing;
      load.function = missing;
      return nullptr;
    }
    return &bound_.emplace(&library, driver).first->second;
  }

 private:
  std::map<const DriverLibraryInfo*, BoundDriver> bound_;  // the libraries bound, by their row
};

}  // namespace

DriverLoader& SystemDriverLoader() {
  // One shared instance serves every caller, as the one set of linked
  // functions does.
  static LinkedDriverLoader loader;
  return loader;
}
