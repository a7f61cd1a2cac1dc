// RunLock of the Windows build: a named mutex per lock, in the session's
// namespace, owned by the run that took it. Windows releases a mutex whose
// owner ended (WAIT_ABANDONED), so a killed run leaves nothing behind.
#include <windows.h>

#include <map>
#include <string>

#include "runlock.h"

namespace {

class Win32RunLock : public RunLock {
 public:
  int Take(const std::string& name) override {
    const std::string key = Key(name);
    if (held_.count(key) != 0) return kRunLockHeldElsewhere;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, key.c_str());
    if (mutex == nullptr) return static_cast<int>(GetLastError());
    const DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(mutex);
      return kRunLockHeldElsewhere;
    }
    held_[key] = mutex;
    return kRunLockTaken;
  }

  void Release(const std::string& name) override {
    const auto it = held_.find(Key(name));
    if (it == held_.end()) return;
    ReleaseMutex(it->second);
    CloseHandle(it->second);
    held_.erase(it);
  }

 private:
  // Letters of the ANSI code page upper-cased as Windows compares file
  // names, so "C:\Kassa\Müller" and "c:\kassa\MÜLLER" are one lock.
  static std::string Key(std::string name) {
    if (!name.empty()) CharUpperBuffA(&name[0], static_cast<DWORD>(name.size()));
    return RunLockKey(name);
  }

  std::map<std::string, HANDLE> held_;  // key -> the owned mutex
};

}  // namespace

RunLock& SystemRunLock() {
  static Win32RunLock lock;
  return lock;
}
