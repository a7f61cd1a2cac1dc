// BoundDriver: a driver library whose functions were found by the exported
// names of its row of the model table, wherever they are: in a DLL loaded
// at run time (Windows) or among the simulated drivers linked into the
// program (the native build). Each call goes straight to the function found.
#pragma once

#include <functional>
#include <string>

#include "scannerdriver.h"

class BoundDriver final : public ScannerDriver {
 public:
  // Any function, as a lookup by name finds it; cast back to its own type
  // before it is called.
  using AnyFunction = void (*)();
  // Finds the function exported as `name`; nullptr when there is none.
  using FindExport = std::function<AnyFunction(const char* name)>;

  // Looks up each function of `library` through `find`: the five every
  // library has, and the power-down where its row names one. True when
  // every one is there; else false, with `missing` the first name not
  // found, and this driver is not to be called.
  bool Bind(const DriverLibraryInfo& library, const FindExport& find, std::string& missing);

  std::int32_t Init(std::int32_t portIndex) override;
  std::int32_t ReadData() override;
  std::int32_t GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) override;
  std::int32_t ClearData() override;
  std::int32_t Restore() override;
  std::int32_t PowerDown() override;

 private:
  AnyFunction init_ = nullptr;
  AnyFunction read_ = nullptr;
  AnyFunction get_ = nullptr;
  AnyFunction clear_ = nullptr;
  AnyFunction restore_ = nullptr;
  AnyFunction powerDown_ = nullptr;
};
