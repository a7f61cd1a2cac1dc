// The calls of a bound driver library: each one through the function found
// by its exported name, in the library's calling convention (stdcall on
// 32-bit Windows: CSP_CALL).
#include "bounddriver.h"

#include "csp_api.h"

namespace {

using InitFunction = int32_t(CSP_CALL*)(int32_t);
using PlainFunction = int32_t(CSP_CALL*)(void);
using GetFunction = int32_t(CSP_CALL*)(char*, int32_t, int32_t);

// Finds `name` into `function`; when it is not there, names it in `missing`.
bool Find(const BoundDriver::FindExport& find, const char* name, BoundDriver::AnyFunction& function,
          std::string& missing) {
  function = find(name);
  if (!function) missing = name;
  return function != nullptr;
}

template <typename Function>
Function As(BoundDriver::AnyFunction function) {
  return reinterpret_cast<Function>(function);
}

}  // namespace

bool BoundDriver::Bind(const DriverLibraryInfo& library, const FindExport& find, std::string& missing) {
  return Find(find, library.init, init_, missing) && Find(find, library.read, read_, missing) &&
         Find(find, library.get, get_, missing) && Find(find, library.clear, clear_, missing) &&
         Find(find, library.restore, restore_, missing) &&
         (library.powerDown == nullptr || Find(find, library.powerDown, powerDown_, missing));
}

std::int32_t BoundDriver::Init(std::int32_t portIndex) { return As<InitFunction>(init_)(portIndex); }
std::int32_t BoundDriver::ReadData() { return As<PlainFunction>(read_)(); }
std::int32_t BoundDriver::GetRecord(char* buffer, std::int32_t index, std::int32_t maxLength) {
  return As<GetFunction>(get_)(buffer, index, maxLength);
}
std::int32_t BoundDriver::ClearData() { return As<PlainFunction>(clear_)(); }
std::int32_t BoundDriver::Restore() { return As<PlainFunction>(restore_)(); }
// A library without a power-down is never asked for one; should it be, it fails.
std::int32_t BoundDriver::PowerDown() { return powerDown_ ? As<PlainFunction>(powerDown_)() : -1; }
