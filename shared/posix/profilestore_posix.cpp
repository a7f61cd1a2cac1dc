// ProfileStore of the native build: our INI engine (shared/inifile.h) on
// files named the Windows way, read and written here with the POSIX calls
// (each write through a side file that is put on the disk and renamed over
// the file). "\" separates folders like "/", a name whose
// exact spelling does not exist finds the file in its folder whose name
// differs only in letter case (Windows file names ignore case), and the
// empty name is the system's own initialisation file:
//   $COLLECT_WIN_INI when set, else $XDG_CONFIG_HOME/collectors/win.ini,
//   else $HOME/.config/collectors/win.ini.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "inifile.h"
#include "oserror_posix.h"
#include "profilestore.h"
#include "textfile.h"

namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

fs::path SystemIniPath() {
  std::string overridden = Environment("COLLECT_WIN_INI");
  if (!overridden.empty()) return fs::path(overridden);
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = Environment("HOME");
    config = (home.empty() ? std::string(".") : home) + "/.config";
  }
  return fs::path(config) / "collectors" / "win.ini";
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The file a Windows-style name stands for: the exact name when it exists,
// else the first entry of its folder whose name matches without regard to
// case, else the exact name (a new file is made under that spelling).
fs::path ResolveWindowsName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path exact(name);
  std::error_code error;
  if (fs::exists(exact, error) || !exact.has_filename()) return exact;

  const fs::path folder = exact.has_parent_path() ? exact.parent_path() : fs::path(".");
  const std::string wanted = exact.filename().string();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (SameNameIgnoringCase(it->path().filename().string(), wanted)) return exact.parent_path() / it->path().filename();
  }
  return exact;
}

fs::path FileFor(const std::string& file) { return file.empty() ? SystemIniPath() : ResolveWindowsName(file); }

// Reads the whole file into *content. Returns 0 or the error code (2 when
// it does not exist).
int ReadWholeFile(const std::string& path, std::string* content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileErrorFromErrno(errno, path, false);
  content->clear();
  char block[4096];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return FileErrorFromErrno(err, path, false);
    }
    content->append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  return kFileOk;
}

// Writes all of `content` to the open file; returns 0 or the errno value.
int WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t put = write(fd, content.data() + done, content.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// Writes `content` as the whole file `path` (made, or cut to nothing and
// written anew), put on the disk. Returns 0 or the errno value.
int WriteWholeFile(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = WriteAll(fd, content);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  return err;
}

// Puts the folder's entries on the disk, so a rename into it survives a
// power cut. Not every file system can: a failure is no error.
void FlushFolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes the new text to a side file, puts it on the disk and moves it over
// the old one, so neither a failed write-out nor a kill or a power cut
// leaves the settings anything but whole. Returns 0 or the error code.
int ReplaceWholeFile(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".new";
  int err = WriteWholeFile(temporary, content);
  if (err == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temporary.c_str());
    return FileErrorFromErrno(err, path, true);
  }
  FlushFolderOf(path);
  return kFileOk;
}

// Sets the key in the file at `path`, making the file when it is missing
// (its folder must exist). An existing file that cannot be read is never
// replaced by a fresh one. Returns 0 or the error code.
int PutIntoFile(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  struct stat info;
  const bool exists = stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT && errno != ENOTDIR) return FileErrorFromErrno(errno, path, false);
  std::string content;
  if (exists) {
    if (const int code = ReadWholeFile(path, &content); code != kFileOk) return code;
  }
  const std::string updated = IniSetValue(content, section, key, value);
  if (exists && updated == content) return kFileOk;
  return ReplaceWholeFile(path, updated);
}

class PosixProfileStore : public ProfileStore {
 public:
  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    // A file that cannot be read gives the default, as the profile calls do.
    std::string content;
    if (ReadWholeFile(FileFor(file).string(), &content) != kFileOk) content.clear();
    return IniGetValue(content, section, key, defaultValue);
  }

  bool Exists(const std::string& file) override {
    std::error_code error;
    return fs::exists(FileFor(file), error);
  }

  int Put(const std::string& file, const std::string& section, const std::string& key,
          const std::string& value) override {
    const fs::path path = FileFor(file);
    if (file.empty()) {
      // The per-user folder of the system file may not exist yet.
      std::error_code error;
      fs::create_directories(path.parent_path(), error);
    }
    return PutIntoFile(path.string(), section, key, value);
  }

  int Duplicate(const std::string& from, const std::string& to) override {
    const std::string source = FileFor(from).string();
    std::string content;
    if (const int code = ReadWholeFile(source, &content); code != kFileOk) return code;
    const std::string target = FileFor(to).string();
    const int err = WriteWholeFile(target, content);
    return err == 0 ? kFileOk : FileErrorFromErrno(err, target, true);
  }

  int FlushToDisk(const std::string& file) override {
    const std::string path = FileFor(file).string();
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FileErrorFromErrno(errno, path, false);
    int err = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? kFileOk : FileErrorFromErrno(err, path, false);
  }

  // rename() replaces in one step. The file's name keeps its spelling: an
  // existing file is found as Get finds it. A read-only file (no write
  // permission for anyone) is refused, as Windows refuses it.
  int MoveOver(const std::string& from, const std::string& to) override {
    const std::string source = FileFor(from).string();
    const std::string target = FileFor(to).string();
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
    if (std::rename(source.c_str(), target.c_str()) != 0) return FileErrorFromErrno(errno, target, true);
    FlushFolderOf(target);
    return kFileOk;
  }

  void Remove(const std::string& file) override { unlink(FileFor(file).string().c_str()); }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static PosixProfileStore store;
  return store;
}
