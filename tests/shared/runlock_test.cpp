// The platform's RunLock: one holder per name, letter case ignored, freed by
// Release and by the end of the holding process. Natively and, in the
// Windows builds, under Wine against the real named mutexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runlock.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A name of this test run's own, so parallel runs of the suite (native and
// Wine) never meet.
std::string Name(const std::string& tail) {
  return "runlock_test " + std::to_string(reinterpret_cast<std::uintptr_t>(&Name)) + " " + tail;
}

TEST(RunLockKeyTest, IgnoresAsciiCaseAndIsAPlainObjectName) {
  EXPECT_EQ(RunLockKey("C:\\Kassa\\Scan"), RunLockKey("c:\\KASSA\\scan"));
  EXPECT_NE(RunLockKey("C:\\Kassa\\Scan"), RunLockKey("C:\\Kassa\\Scan2"));
  EXPECT_NE(RunLockKey("scan C:\\Kassa"), RunLockKey("wedgelog C:\\Kassa"));
  const std::string key = RunLockKey("C:\\Kassa\\Scan");
  EXPECT_EQ(key.size(), 27u);
  EXPECT_EQ(key.rfind("collectors-", 0), 0u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef", 11), std::string::npos) << key;
}

TEST(RunLockTest, OneHolderAtATimeUntilRelease) {
  RunLock& lock = SystemRunLock();
  const std::string a = Name("C:\\Kassa\\A");
  const std::string b = Name("C:\\Kassa\\B");
  ASSERT_EQ(lock.Take(a), kRunLockTaken);
  EXPECT_EQ(lock.Take(a), kRunLockHeldElsewhere) << "a second run in the same process";
  EXPECT_EQ(lock.Take(Name("c:\\kassa\\a")), kRunLockHeldElsewhere) << "letter case does not count";
  EXPECT_EQ(lock.Take(b), kRunLockTaken) << "another place is another lock";
  lock.Release(a);
  EXPECT_EQ(lock.Take(a), kRunLockTaken) << "free again after Release";
  lock.Release(a);
  lock.Release(b);
  lock.Release(b);  // not held: ignored
}

#ifndef _WIN32
// Natively the other holder is a child process: its lock keeps the parent
// out while it lives, and is freed when it is killed.
TEST(RunLockTest, AnotherProcessHoldsUntilItIsKilled) {
  const std::string name = Name("child");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char taken = SystemRunLock().Take(name) == kRunLockTaken ? 'y' : 'n';
    if (write(ready[1], &taken, 1) != 1) _exit(1);
    pause();  // holds the lock until killed
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'y');
  EXPECT_EQ(SystemRunLock().Take(name), kRunLockHeldElsewhere);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(SystemRunLock().Take(name), kRunLockTaken);
  SystemRunLock().Release(name);
  close(ready[0]);
  close(ready[1]);
}
#endif

}  // namespace
