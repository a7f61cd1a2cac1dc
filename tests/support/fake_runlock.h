// FakeRunLock: run locks in memory for tests. A test names the locks that
// "another run" holds; Take refuses those, and every other name is taken
// once until Release, as the real back ends do. Names compare as the real
// ones do (RunLockKey: ASCII letter case does not count).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "runlock.h"

class FakeRunLock : public RunLock {
 public:
  // Another run holds `name` from now on.
  void HoldElsewhere(const std::string& name) { elsewhere_.insert(RunLockKey(name)); }

  // Take fails with `code` (the lock cannot be made) while it is not 0.
  int failure = 0;

  // Every call so far: "take NAME = result", "release NAME".
  std::vector<std::string> calls;

  bool Holds(const std::string& name) const { return mine_.count(RunLockKey(name)) != 0; }

  int Take(const std::string& name) override {
    const std::string key = RunLockKey(name);
    int result = kRunLockTaken;
    if (failure != 0) {
      result = failure;
    } else if (elsewhere_.count(key) != 0 || mine_.count(key) != 0) {
      result = kRunLockHeldElsewhere;
    } else {
      mine_.insert(key);
    }
    calls.push_back("take " + name + " = " + std::to_string(result));
    return result;
  }

  void Release(const std::string& name) override {
    mine_.erase(RunLockKey(name));
    calls.push_back("release " + name);
  }

 private:
  std::set<std::string> elsewhere_;
  std::set<std::string> mine_;
};
