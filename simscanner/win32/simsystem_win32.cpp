// File stamps from GetFileAttributesExA: size, last write and creation time
// in 100-nanosecond units. One call by name, without opening the file, which
// keeps the check cheap enough to make at every driver call. The clock, and
// the C runtime's environment `_environ`, which _putenv keeps up to date.
#include "simsystem.h"

#include <stdlib.h>
#include <windows.h>

namespace {

std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return stamp;
  stamp.found = true;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.written = Ticks(info.ftLastWriteTime);
  stamp.changed = Ticks(info.ftCreationTime);
  return stamp;
}

std::int64_t FileClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Ticks(now);
}

std::int64_t FileClockTicksPerSecond() { return 10000000; }

char** EnvironmentStrings() { return _environ; }
bool EnvironmentIgnoresCase() { return true; }
