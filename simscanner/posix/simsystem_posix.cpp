// File stamps from stat(): size, modification and status change times to the
// nanosecond, device and inode. The clock, and the environment `environ`.
#include "simsystem.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

std::int64_t Ticks(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return stamp;
  stamp.found = true;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.written = Ticks(info.st_mtim);
  stamp.changed = Ticks(info.st_ctim);
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.node = static_cast<std::uint64_t>(info.st_ino);
  return stamp;
}

std::int64_t FileClockNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Ticks(now);
}

std::int64_t FileClockTicksPerSecond() { return 1000000000; }

char** EnvironmentStrings() { return environ; }
bool EnvironmentIgnoresCase() { return false; }
