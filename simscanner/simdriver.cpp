// The simulated driver calls: look at the state file (read again only when
// it may have changed), answer as the attached scanner would, trace the
// call. A missing or malformed state file means no scanner answers on any
// port.
#include "simdriver.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

namespace {

std::string Arg(std::int32_t value) { return std::to_string(value); }

char Folded(char c, bool ignoreCase) { return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value in the environment entry "NAME=value" when its name is `name`.
const char* ValueIfNamed(const char* entry, const char* name, bool ignoreCase) {
  for (; *name; ++entry, ++name) {
    if (Folded(*entry, ignoreCase) != *name) return nullptr;
  }
  return *entry == '=' ? entry + 1 : nullptr;
}

// A real scanner answers init and read over a serial line, which takes its
// time; the state file's "delay" lets a test see the progress window then,
// or stop a run in the middle ("delay get" slows each record's fetch).
void TakeTheLineTime(std::int32_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

// Both names in one pass over the environment, the first entry of each
// name counting, as the C library's getenv finds them: this runs at every
// driver call, and under Wine two getenv calls cost more than all the rest
// of a call but the file's stamp.
SimPaths SimPathsFromEnvironment() {
  const bool ignoreCase = EnvironmentIgnoresCase();
  const char* state = nullptr;
  const char* trace = nullptr;
  for (char** entry = EnvironmentStrings(); entry && *entry; ++entry) {
    if (Folded(**entry, ignoreCase) != 'S') continue;
    if (!state) state = ValueIfNamed(*entry, "SCANNER_SIM", ignoreCase);
    if (!trace) trace = ValueIfNamed(*entry, "SCANNER_SIM_TRACE", ignoreCase);
  }
  SimPaths paths;
  paths.stateFile = state && *state ? state : "scanner.sim";
  paths.traceFile = trace ? trace : "";
  return paths;
}

bool StampSettled(const FileStamp& stamp, std::int64_t now) {
  const std::int64_t second = FileClockTicksPerSecond();
  const std::int64_t latest = stamp.written > stamp.changed ? stamp.written : stamp.changed;
  const std::int64_t margin = stamp.written % second == 0 ? 2 * second + second / 10 : second / 10;
  return now - latest >= margin;
}

SimDriver::SimDriver(const DriverLibraryInfo& library, SimPaths paths) : library_(library), paths_(std::move(paths)) {}

void SimDriver::UsePaths(SimPaths paths) {
  if (paths.stateFile != paths_.stateFile) kept_ = false;
  paths_ = std::move(paths);
}

// The state file as it is now. The text read last is kept together with
// what it says, and the file's stamp (size, times, identity) is compared at
// every call: while it is the same and was settled when the text was read
// (StampSettled), the kept state is the file's state. Otherwise the file is
// read again; a text equal to the kept one is not parsed again. So an edit
// between two calls is seen by the next call, and a scanner of 65,000
// records is read once, not once per record.
const SimDriver::Loaded& SimDriver::Load() {
  const std::int64_t now = FileClockNow();
  const FileStamp stamp = StampOf(paths_.stateFile);
  if (kept_ && stampKnown_ && stamp == stamp_) return loaded_;
  // Nothing counts as kept until the new state is complete: a read or parse
  // cut short (by an allocation failure) is done again at the next call.
  const bool wasKept = kept_;
  kept_ = false;
  std::string text;
  if (!stamp.found || !ReadStateFile(text)) {
    loaded_ = Loaded();
    return loaded_;
  }
  if (!wasKept || text != loaded_.text) {
    loaded_.text = std::move(text);
    loaded_.valid = ParseSimState(loaded_.text, loaded_.state);
    ++parses_;
  }
  kept_ = true;
  stamp_ = stamp;
  // A write while the text was being read shows in a second stamp.
  stampKnown_ = StampSettled(stamp, now) && StampOf(paths_.stateFile) == stamp;
  return loaded_;
}

bool SimDriver::ReadStateFile(std::string& text) {
  ++fileReads_;
  std::ifstream in(paths_.stateFile, std::ios::binary);
  if (!in) return false;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// A scanner answers this library when the state file is sound, names this
// library's model and puts it on some port.
bool SimDriver::Answers(const Loaded& loaded) const {
  return loaded.valid && loaded.state.model->library == &library_ && loaded.state.port != 0;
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
    if (!paths_.traceFile.empty()) AppendTrace(call + " = " + Arg(result));
  } catch (...) {
  }
  return result;
}

std::int32_t SimDriver::Init(std::int32_t portIndex) {
  return Traced(library_.init + ("(" + Arg(portIndex) + ")"), [&]() -> std::int32_t {
    const Loaded& loaded = Load();
    if (!loaded.valid) return -1;
    TakeTheLineTime(loaded.state.delayMilliseconds);
    bool onThisPort = Answers(loaded) && static_cast<std::int64_t>(portIndex) + 1 == loaded.state.port;
    return onThisPort ? 0 : loaded.state.initFailure;
  });
}

std::int32_t SimDriver::Read() {
  return Traced(library_.read + std::string("()"), [&]() -> std::int32_t {
    const Loaded& loaded = Load();
    if (!Answers(loaded)) return -1;
    TakeTheLineTime(loaded.state.delayMilliseconds);
    if (loaded.state.readResult) return *loaded.state.readResult;
    return static_cast<std::int32_t>(loaded.state.records.size());
  });
}

std::int32_t SimDriver::Get(char* buffer, std::int32_t index, std::int32_t maxLength) {
  // Called once per record: the trace text is made only when there is a trace.
  std::string call;
  if (!paths_.traceFile.empty()) call = library_.get + ("(" + Arg(index) + ", " + Arg(maxLength) + ")");
  return Traced(call, [&]() -> std::int32_t {
    const Loaded& loaded = Load();
    const SimState& state = loaded.state;
    if (!Answers(loaded) || index < 0 || static_cast<std::size_t>(index) >= state.records.size() ||
        state.skips.count(index) != 0)
      return 0;
    TakeTheLineTime(state.getDelayMilliseconds);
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
  return Traced(library_.clear + std::string("()"), [&]() -> std::int32_t {
    const Loaded& loaded = Load();
    if (!Answers(loaded)) return -1;
    if (loaded.state.clearResult && *loaded.state.clearResult != 0) return *loaded.state.clearResult;
    std::string kept = WithoutRecords(loaded.text);
    kept_ = false;  // the file changes now: the next call reads it again
    std::ofstream out(paths_.stateFile, std::ios::binary | std::ios::trunc);
    out << kept;
    out.close();
    if (!out) return -1;
    // "fault cleared N": the scanner is erased, but the answer says it failed.
    return loaded.state.clearedResult.value_or(0);
  });
}

std::int32_t SimDriver::Restore() {
  return Traced(library_.restore + std::string("()"), [&]() -> std::int32_t {
    const Loaded& loaded = Load();
    return loaded.valid ? loaded.state.restoreResult : 0;
  });
}

std::int32_t SimDriver::PowerDown() {
  const char* name = library_.powerDown;  // a library without one is never asked
  return Traced(std::string(name ? name : "powerDown") + "()", [&]() -> std::int32_t {
    const Loaded& loaded = Load();
    return loaded.valid ? loaded.state.powerDownResult : 0;
  });
}
