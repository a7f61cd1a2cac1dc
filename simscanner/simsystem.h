// What the simulated drivers need of the system, one back end per system
// (posix/simsystem_posix.cpp, win32/simsystem_win32.cpp): the stamp of a
// file (what the file system tells of it without reading it: its size,
// times and identity), so they can tell whether the state file may have
// changed since they read it; the file system's clock; the environment.
#pragma once

#include <cstdint>
#include <string>

struct FileStamp {
  bool found = false;       // false: no such file (or it cannot be looked at)
  std::uint64_t size = 0;
  // Times in ticks of FileClockNow(). POSIX: the modification and status
  // change times; Windows: the last write and the creation time.
  std::int64_t written = 0;
  std::int64_t changed = 0;
  // POSIX: the device and inode numbers; Windows: 0 (the creation time
  // tells a file put in the old one's place apart instead).
  std::uint64_t device = 0;
  std::uint64_t node = 0;

  bool operator==(const FileStamp& other) const {
    return found == other.found && size == other.size && written == other.written &&
           changed == other.changed && device == other.device && node == other.node;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file at `path` now.
FileStamp StampOf(const std::string& path);

// The clock the file system stamps its times with: nanoseconds since 1970
// (POSIX) or 100-nanosecond units since 1601 (Windows).
std::int64_t FileClockNow();
std::int64_t FileClockTicksPerSecond();

// The process environment: "NAME=value" strings up to a null pointer (or
// null when there is none). Names are compared without regard to case when
// EnvironmentIgnoresCase() (Windows), as the system's own lookup does.
char** EnvironmentStrings();
bool EnvironmentIgnoresCase();
