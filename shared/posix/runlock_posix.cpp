// RunLock of the native build: a Unix socket bound to an abstract name (a
// Linux feature: no file is made) per lock. Only one socket can hold a
// name, and the kernel frees it when its process ends, killed included.
#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "runlock.h"

namespace {

class PosixRunLock : public RunLock {
 public:
  int Take(const std::string& name) override {
    const std::string key = RunLockKey(name);
    if (held_.count(key) != 0) return kRunLockHeldElsewhere;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: the name lives in the abstract namespace.
    std::memcpy(address.sun_path + 1, key.data(), key.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      const int err = errno;
      close(fd);
      return err == EADDRINUSE ? kRunLockHeldElsewhere : err;
    }
    held_[key] = fd;
    return kRunLockTaken;
  }

  void Release(const std::string& name) override {
    const auto it = held_.find(RunLockKey(name));
    if (it == held_.end()) return;
    close(it->second);
    held_.erase(it);
  }

 private:
  std::map<std::string, int> held_;  // key -> the bound socket
};

}  // namespace

RunLock& SystemRunLock() {
  static PosixRunLock lock;
  return lock;
}
