// RunLock: one run at a time for one place (scan's working folder, the
// export files of both programs), across processes and within one. A lock
// is named by what it guards: by what the OS says the folder is (its
// identity), not by the text of its path, so one folder under two names
// (a drive letter mapped onto it, its 8.3 short name, a junction or a
// symbolic link) is one lock. The name's letter case does not count, as in
// Windows paths. The OS lets go of a lock when its process ends, killed
// included, so a crashed run never blocks the next one.
#pragma once

#include <string>
#include <string_view>

#include "osfile.h"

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

// The name of the lock on the folder `folder` (a full path): `kind`, a
// blank and the folder's identity as "<volume:index>" (hexadecimal), the
// same for every name of the folder. When the OS gives no identity (the
// folder does not exist), `kind`, a blank and the path's text.
std::string FolderLockName(std::string_view kind, const std::string& folder, OsFile& os);

// The name of the lock on the file `file` (a full path), which need not
// exist yet: `kind`, a blank, the identity of the folder it is in as
// FolderLockName gives it, "\\" and the file's name in that folder (its
// letter case does not count). When the folder has no identity, `kind`, a
// blank and the path's text.
std::string FileLockName(std::string_view kind, const std::string& file, OsFile& os);
