// The platform's RunLock: one holder per name, letter case ignored, freed by
// Release and by the end of the holding process. Natively and, in the
// Windows builds, under Wine against the real named mutexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "osfile.h"
#include "runlock.h"
#include "tempfolder.h"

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

// A lock is keyed on what the OS says the folder is: one folder under two
// names is one lock (natively a symbolic link; in the Windows build a
// name in other letter case and one through "sub\.."), other folders and
// other file names are other locks, and a file's lock holds its folder
// whatever name reaches it.
TEST(RunLockNameTest, OneFolderUnderTwoNamesIsOneLock) {
  TempFolder temp;
  OsFile& os = SystemOsFile();
  std::filesystem::create_directories(temp.Path() / "Kassa 1" / "sub");
  std::filesystem::create_directory(temp.Path() / "Kassa 2");
  const std::string folder = temp.File("Kassa 1");
#ifdef _WIN32
  std::string otherName = temp.File("KASSA 1");
  otherName = otherName.substr(0, otherName.size() - 7) + "kassa 1\\sub\\..";
#else
  const std::string otherName = temp.File("link");
  std::filesystem::create_directory_symlink(folder, otherName);
#endif
  const std::string separator = (temp.Path() / "x").string().substr(temp.Path().string().size(), 1);
  EXPECT_EQ(FolderLockName("scan", folder, os), FolderLockName("scan", otherName, os));
  EXPECT_EQ(FolderLockName("scan", folder, os).rfind("scan <", 0), 0u) << FolderLockName("scan", folder, os);
  EXPECT_NE(FolderLockName("scan", folder, os), FolderLockName("scan", temp.File("Kassa 2"), os));
  EXPECT_NE(FolderLockName("scan", folder, os), FolderLockName("scan", temp.File("Kassa 1/sub"), os));
  const std::string file = FileLockName("wedgelog", folder + separator + "DCdownload.txt", os);
  EXPECT_EQ(RunLockKey(FileLockName("wedgelog", otherName + separator + "dcdownload.TXT", os)), RunLockKey(file));
  EXPECT_NE(FileLockName("wedgelog", folder + separator + "andere.txt", os), file);
  EXPECT_NE(FileLockName("wedgelog", temp.File("Kassa 2") + separator + "DCdownload.txt", os), file);
  // A folder that is not there is locked by its path's text.
  const std::string missing = temp.File("nergens") + separator + "DCdownload.txt";
  EXPECT_EQ(FileLockName("wedgelog", missing, os), "wedgelog " + missing);

  // The platform's lock takes the two names as one.
  RunLock& lock = SystemRunLock();
  const std::string name = FolderLockName(Name("scan"), folder, os);
  ASSERT_EQ(lock.Take(name), kRunLockTaken);
  EXPECT_EQ(lock.Take(FolderLockName(Name("scan"), otherName, os)), kRunLockHeldElsewhere);
  lock.Release(name);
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
