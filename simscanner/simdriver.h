// SimDriver: the behaviour behind the exported driver functions of CSP2.dll
// (model CS1504) and Csp32.dll (model CS2000). Every call reads the state
// file afresh, answers from it and appends one line to the trace file when
// one is named; nothing is kept between calls. Portable, no platform header.
#pragma once

#include <cstdint>
#include <string>

#include "simstate.h"

// Where the simulated scanner keeps its state and writes its trace.
struct SimPaths {
  std::string stateFile;  // the state file to read (and rewrite on clear)
  std::string traceFile;  // empty: no trace
};

// The paths named by the environment: SCANNER_SIM (default "scanner.sim" in
// the current directory) and SCANNER_SIM_TRACE (unset or empty: no trace).
SimPaths SimPathsFromEnvironment();

class SimDriver {
 public:
  // A driver library of `library`'s model, working on `paths`.
  SimDriver(SimModel library, SimPaths paths);

  // Opens the link on COM port portIndex + 1. Returns 0 when the state file
  // names this library's model on exactly that port; otherwise the init
  // failure code of the state file (-1 by default, and -1 when the file is
  // missing or malformed).
  std::int32_t Init(std::int32_t portIndex);

  // The number of stored records, or the injected read result. -1 when no
  // scanner of this model answers.
  std::int32_t Read();

  // Writes at most maxLength bytes of record `index` into `buffer`, then a
  // zero byte when there is room, and never more than maxLength bytes in
  // all. Returns the record's byte count (the injected count when one is
  // given), which may exceed what was written; 0 with nothing written for
  // an index out of range or skipped, or when no scanner answers.
  std::int32_t Get(char* buffer, std::int32_t index, std::int32_t maxLength);

  // Erases the stored records: rewrites the state file without its record
  // lines. Returns 0; -1 when no scanner of this model answers (the file is
  // then left as it is) or the file cannot be rewritten.
  std::int32_t Clear();

  // Reset of the port: the injected restore / power-down result, else 0.
  std::int32_t Restore();
  std::int32_t PowerDown();

 private:
  struct Loaded;
  Loaded Load() const;
  bool Answers(const Loaded& loaded) const;
  // Runs `body`, appends "<call> = <result>" to the trace and returns the
  // result; an exception inside becomes the result -1, so none crosses the
  // C interface.
  template <typename Body>
  std::int32_t Traced(const std::string& call, Body body) const;
  void AppendTrace(const std::string& line) const;

  SimModel library_;
  SimPaths paths_;
};
