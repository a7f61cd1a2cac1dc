// OsFile on POSIX systems: open/pwrite/fsync/close. Windows sharing is
// imitated with an open-file-description write lock, so while one instance
// has a file open no other Open or Create can take it for writing.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "osfile.h"
#include "posix/oserror_posix.h"
#include "textfile.h"

namespace {

bool FolderExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the folder that would hold `path` exists.
bool ParentFolderExists(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current folder
  if (slash == 0) return true;                  // the root
  return FolderExists(path.substr(0, slash));
}

// The one place where errno values become file layer codes, which are the
// Windows codes for the same conditions (a full disk is 112 on both). `path`
// tells a missing file (2) from a missing folder (3); a missing name while
// creating can only mean a missing folder.
}  // namespace

int FileErrorFromErrno(int err, const std::string& path, bool creating) {
  switch (err) {
    case ENOENT:
      return (!creating && ParentFolderExists(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
      return kDiskFull;
    case EDQUOT:
      return kDiskQuotaExceeded;
    case EROFS:
      return kWriteProtected;
    case EBUSY:
      return kResourceBusy;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EAGAIN:  // the lock is held by another opener: a sharing violation
    case ETXTBSY:
    case EIO:
      return kAccessDenied;
    case ENAMETOOLONG:
      return kInvalidFilename;
    default:
      return err;
  }
}

namespace {

// Takes a lock on the whole file that conflicts with every other writer's
// lock; released when the descriptor is closed. Returns 0 or errno.
int LockAgainstWriters(int fd, short lockType) {
  struct flock lock = {};
  lock.l_type = lockType;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Open flags for the access bits of an access mode (0 read, 1 write, 2 both).
int OpenFlagsFor(int accessMode) {
  switch (accessMode & 0x03) {
    case 0:
      return O_RDONLY;
    case 1:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// True when the sharing bits of an access mode keep other writers out
// (0x10 nobody else, 0x20 others may only read).
bool DeniesWriters(int accessMode) {
  int sharing = accessMode & 0x70;
  return sharing == 0x10 || sharing == 0x20;
}

class PosixOsFile : public OsFile {
 public:
  // Names are used as POSIX names: "/" separates folders and a "\" is an
  // ordinary character, so names starting with two backslashes stay as they
  // are, relative to the current folder.
  int FullPath(const std::string& name, std::string* fullPath) override {
    if (name.empty() || name.size() >= kMaxPathLength) return kInvalidFilename;
    if (name[0] == '/' || name.rfind("\\\\", 0) == 0) {
      *fullPath = name;
      return kFileOk;
    }
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return FileErrorFromErrno(errno, name, false);
    std::string path(cwd);
    free(cwd);
    if (path.back() != '/') path += '/';
    path += name;
    if (path.size() >= kMaxPathLength) return kInvalidFilename;
    *fullPath = path;
    return kFileOk;
  }

  // The device and inode number: every name of a file or folder (a
  // symbolic link, a bind mount) leads to the same pair.
  int Identity(const std::string& path, FileIdentity* identity) override {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return FileErrorFromErrno(errno, path, false);
    identity->volume = static_cast<std::uint64_t>(info.st_dev);
    identity->index = static_cast<std::uint64_t>(info.st_ino);
    return kFileOk;
  }

  // The lock is taken before truncating, so a file open anywhere (with a
  // lock) is left untouched and the call fails with 5, as on Windows.
  int CreateEmpty(const std::string& path) override {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return FileErrorFromErrno(errno, path, true);
    int err = LockAgainstWriters(fd, F_WRLCK);
    if (err == 0 && ftruncate(fd, 0) != 0) err = errno;
    close(fd);
    return err == 0 ? kFileOk : FileErrorFromErrno(err, path, true);
  }

  int OpenShared(const std::string& path, int accessMode, Handle* handle) override {
    int flags = OpenFlagsFor(accessMode);
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return FileErrorFromErrno(errno, path, false);
    int err = 0;
    if (flags != O_RDONLY) {
      err = LockAgainstWriters(fd, F_WRLCK);
    } else if (DeniesWriters(accessMode)) {
      err = LockAgainstWriters(fd, F_RDLCK);
    }
    if (err != 0) {
      close(fd);
      return FileErrorFromErrno(err, path, false);
    }
    *handle = fd;
    return kFileOk;
  }

  int Size(Handle handle, std::uint64_t* size) override {
    struct stat info;
    if (fstat(static_cast<int>(handle), &info) != 0) return FileErrorFromErrno(errno, "", false);
    *size = static_cast<std::uint64_t>(info.st_size);
    return kFileOk;
  }

  int WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
              std::size_t* written) override {
    *written = 0;
    ssize_t n;
    do {
      n = pwrite(static_cast<int>(handle), data, length, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FileErrorFromErrno(errno, "", false);
    *written = static_cast<std::size_t>(n);
    return kFileOk;
  }

  int Truncate(Handle handle, std::uint64_t length) override {
    if (ftruncate(static_cast<int>(handle), static_cast<off_t>(length)) == 0) return kFileOk;
    return FileErrorFromErrno(errno, "", false);
  }

  int Flush(Handle handle) override {
    return fsync(static_cast<int>(handle)) == 0 ? kFileOk : FileErrorFromErrno(errno, "", false);
  }

  int CloseFile(Handle handle) override {
    return close(static_cast<int>(handle)) == 0 ? kFileOk : FileErrorFromErrno(errno, "", false);
  }

  // A target that another opener holds (its lock) is refused with 5, as
  // Windows refuses to replace a file that is open; then the folder entry
  // is put on the disk.
  int MoveOver(const std::string& from, const std::string& to) override {
    const int target = open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (target >= 0) {
      const int err = LockAgainstWriters(target, F_WRLCK);
      close(target);
      if (err != 0) return FileErrorFromErrno(err, to, false);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) return FileErrorFromErrno(errno, to, true);
    const std::string::size_type slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return kFileOk;
  }

  int ReadAt(Handle handle, std::uint64_t offset, char* data, std::size_t length, std::size_t* read) override {
    *read = 0;
    ssize_t n;
    do {
      n = pread(static_cast<int>(handle), data, length, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FileErrorFromErrno(errno, "", false);
    *read = static_cast<std::size_t>(n);
    return kFileOk;
  }
};

}  // namespace

OsFile& SystemOsFile() {
  static PosixOsFile instance;
  return instance;
}
