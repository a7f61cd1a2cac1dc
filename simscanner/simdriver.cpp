// The simulated driver calls: read the state file, answer as the attached
// scanner would, trace the call. A missing or malformed state file means no
// scanner answers on any port.
#include "simdriver.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

struct CallNames {
  const char* init;
  const char* read;
  const char* get;
  const char* clear;
  const char* restore;
  const char* powerDown;
};

// The exported names of each library, as the trace writes them.
const CallNames& NamesOf(SimModel library) {
  static const CallNames kCsp2 = {"csp2Init", "csp2ReadData", "csp2GetPacket",
                                  "csp2ClearData", "csp2Restore", "csp2PowerDown"};
  static const CallNames kCsp32 = {"cspInit", "cspReadData", "cspGetBarcode",
                                   "cspClearBarCodes", "cspRestore", "cspPowerDown"};
  return library == SimModel::CS1504 ? kCsp2 : kCsp32;
}

std::string Arg(std::int32_t value) { return std::to_string(value); }

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

struct SimDriver::Loaded {
  bool valid = false;
  std::string text;
  SimState state;
};

SimPaths SimPathsFromEnvironment() {
  SimPaths paths;
  paths.stateFile = EnvironmentValue("SCANNER_SIM");
  if (paths.stateFile.empty()) paths.stateFile = "scanner.sim";
  paths.traceFile = EnvironmentValue("SCANNER_SIM_TRACE");
  return paths;
}

SimDriver::SimDriver(SimModel library, SimPaths paths) : library_(library), paths_(std::move(paths)) {}

SimDriver::Loaded SimDriver::Load() const {
  Loaded loaded;
  std::ifstream in(paths_.stateFile, std::ios::binary);
  if (!in) return loaded;
  loaded.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return loaded;
  loaded.valid = ParseSimState(loaded.text, loaded.state);
  return loaded;
}

// A scanner answers this library when the state file is sound, names this
// library's model and puts it on some port.
bool SimDriver::Answers(const Loaded& loaded) const {
  return loaded.valid && loaded.state.model == library_ && loaded.state.port != 0;
}

void SimDriver::AppendTrace(const std::string& line) const {
  if (paths_.traceFile.empty()) return;
  std::ofstream out(paths_.traceFile, std::ios::binary | std::ios::app);
  out << line << '\n';
}

template <typename Body>
std::int32_t SimDriver::Traced(const std::string& call, Body body) const {
  std::int32_t result = -1;
  try {
    result = body();
    AppendTrace(call + " = " + Arg(result));
  } catch (...) {
  }
  return result;
}

std::int32_t SimDriver::Init(std::int32_t portIndex) {
  return Traced(NamesOf(library_).init + ("(" + Arg(portIndex) + ")"), [&]() -> std::int32_t {
    Loaded loaded = Load();
    if (!loaded.valid) return -1;
    bool onThisPort = Answers(loaded) && static_cast<std::int64_t>(portIndex) + 1 == loaded.state.port;
    return onThisPort ? 0 : loaded.state.initFailure;
  });
}

std::int32_t SimDriver::Read() {
  return Traced(NamesOf(library_).read + std::string("()"), [&]() -> std::int32_t {
    Loaded loaded = Load();
    if (!Answers(loaded)) return -1;
    if (loaded.state.readResult) return *loaded.state.readResult;
    return static_cast<std::int32_t>(loaded.state.records.size());
  });
}

std::int32_t SimDriver::Get(char* buffer, std::int32_t index, std::int32_t maxLength) {
  std::string call = NamesOf(library_).get + ("(" + Arg(index) + ", " + Arg(maxLength) + ")");
  return Traced(call, [&]() -> std::int32_t {
    Loaded loaded = Load();
    const SimState& state = loaded.state;
    if (!Answers(loaded) || index < 0 || static_cast<std::size_t>(index) >= state.records.size() ||
        state.skips.count(index) != 0)
      return 0;
    const std::string& record = state.records[static_cast<std::size_t>(index)];
    std::size_t room = buffer && maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    std::size_t written = record.size() < room ? record.size() : room;
    if (written > 0) std::memcpy(buffer, record.data(), written);
    if (written < room) buffer[written] = '\0';
    auto count = state.counts.find(index);
    if (count != state.counts.end()) return count->second;
    return static_cast<std::int32_t>(record.size() > INT32_MAX ? INT32_MAX : record.size());
  });
}

std::int32_t SimDriver::Clear() {
  return Traced(NamesOf(library_).clear + std::string("()"), [&]() -> std::int32_t {
    Loaded loaded = Load();
    if (!Answers(loaded)) return -1;
    std::string kept = WithoutRecords(loaded.text);
    std::ofstream out(paths_.stateFile, std::ios::binary | std::ios::trunc);
    out << kept;
    out.close();
    return out ? 0 : -1;
  });
}

std::int32_t SimDriver::Restore() {
  return Traced(NamesOf(library_).restore + std::string("()"), [&]() -> std::int32_t {
    Loaded loaded = Load();
    return loaded.valid ? loaded.state.restoreResult : 0;
  });
}

std::int32_t SimDriver::PowerDown() {
  return Traced(NamesOf(library_).powerDown + std::string("()"), [&]() -> std::int32_t {
    Loaded loaded = Load();
    return loaded.valid ? loaded.state.powerDownResult : 0;
  });
}
