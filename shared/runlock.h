// RunLock: one run at a time for one place (scan's working folder,
// wedgelog's export file), across processes and within one. A lock is
// named by what it guards; the name's letter case does not count, as in
// Windows paths. The OS lets go of a lock when its process ends, killed
// included, so a crashed run never blocks the next one.
#pragma once

#include <string>
#include <string_view>

// What Take returns besides an OS code.
enum RunLockResult : int {
  kRunLockTaken = 0,           // this run holds the lock now
  kRunLockHeldElsewhere = 183, // another run holds it (Windows' "already exists")
};

class RunLock {
 public:
  virtual ~RunLock() = default;

  // Takes the lock `name` for this run until Release or the end of the
  // process. Returns kRunLockTaken, kRunLockHeldElsewhere when another
  // process or an earlier Take of this process holds it, or the OS's code
  // when the lock could not be made at all.
  [[nodiscard]] virtual int Take(const std::string& name) = 0;

  // Lets go of a lock this run took; a name it does not hold is ignored.
  virtual void Release(const std::string& name) = 0;
};

// The lock service of this platform. Defined by the platform layer.
RunLock& SystemRunLock();

// The OS-level name of the lock `name`: "collectors-" and 16 hexadecimal
// digits of a hash of the name with its ASCII letters upper-cased. Short and
// free of path characters, so every OS takes it as an object name.
std::string RunLockKey(std::string_view name);
