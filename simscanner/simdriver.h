// SimDriver: the behaviour behind the exported driver functions of each
// library of the model table (scannermodels.h). Every call answers from the
// state file as it is at that moment and appends one line to the trace file
// when one is named. The parsed file is kept between calls and read again
// only when the file may have changed (see SimDriver::Load). Portable: the
// system is reached through simsystem.h and the C++ streams.
#pragma once

#include <cstdint>
#include <string>

#include "simsystem.h"
#include "simstate.h"

// Where the simulated scanner keeps its state and writes its trace.
struct SimPaths {
  std::string stateFile;  // the state file to read (and rewrite on clear)
  std::string traceFile;  // empty: no trace
};

// The paths named by the environment: SCANNER_SIM (default "scanner.sim" in
// the current directory) and SCANNER_SIM_TRACE (unset or empty: no trace).
SimPaths SimPathsFromEnvironment();

// Whether a file with `stamp`, looked at when the file system's clock read
// `now`, can no longer be changed without its stamp changing. A file system
// stamps a write with the time of its clock's last tick, so an edit that
// keeps the size and comes within the same tick as the write before it
// keeps the old stamp. A tick is some milliseconds at most (NTFS keeps
// 100 ns units, Linux file systems nanoseconds, both set from a clock that
// ticks every 1 to 16 ms): a stamp whose times lie 0.1 s before `now` is
// settled. A file system that keeps whole seconds only (FAT keeps even
// seconds) shows a write time without a fraction; that stamp settles after
// 2.1 s. A time after `now` (another machine's clock) is not settled.
bool StampSettled(const FileStamp& stamp, std::int64_t now);

class SimDriver {
 public:
  // The driver library `library` (a row of kDriverLibraries, whose names
  // the trace writes), working on `paths`.
  SimDriver(const DriverLibraryInfo& library, SimPaths paths);

  // Works on `paths` from the next call on (the exported functions look at
  // the environment at every call). The kept state file is let go when the
  // state file's name changes.
  void UsePaths(SimPaths paths);

  // Opens the link on COM port portIndex + 1. Returns 0 when the state file
  // names a model of this library on exactly that port; otherwise the init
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

  // How many times the state file has been read and parsed since this
  // driver was made: what the tests of the kept state look at.
  int FileReads() const { return fileReads_; }
  int Parses() const { return parses_; }

 private:
  // The state file as last read: its text and what it says.
  struct Loaded {
    bool valid = false;  // read and parsed without fault
    std::string text;
    SimState state;
  };
  const Loaded& Load();
  bool ReadStateFile(std::string& text);
  bool Answers(const Loaded& loaded) const;
  // Runs `body`, appends "<call> = <result>" to the trace and returns the
  // result; an exception inside becomes the result -1, so none crosses the
  // C interface.
  template <typename Body>
  std::int32_t Traced(const std::string& call, Body body) const;
  void AppendTrace(const std::string& line) const;

  const DriverLibraryInfo& library_;
  SimPaths paths_;

  // The kept state file: valid while `stampKnown_` and the file's stamp is
  // still `stamp_`.
  bool kept_ = false;
  bool stampKnown_ = false;
  FileStamp stamp_;
  Loaded loaded_;
  int fileReads_ = 0;
  int parses_ = 0;
};
