// ProfileStore of the Windows build: the system's own profile calls.
// A named file goes through GetPrivateProfileStringA and
// WritePrivateProfileStringA, the empty name through GetProfileStringA and
// WriteProfileStringA (the system's own initialisation file). The steps of
// SettingsFile's replacement are CopyFileA, FlushFileBuffers and
// MoveFileExA with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH,
// which replaces the file in one step.
#include <windows.h>

#include <string>

#include "profilestore.h"
#include "textfile.h"

namespace {

// The profile calls fill a buffer of this size, terminating zero included.
constexpr DWORD kValueBuffer = 1024;

// A replacement that another program's open handle stands in the way of
// (a virus scanner, or a program reading the file at that moment without
// letting others delete it) is tried again for up to half a second.
constexpr int kMoveAttempts = 20;
constexpr DWORD kMoveRetryWait = 25;

// A name without a folder is found in the Windows folder, as the profile
// calls find it; any other name as it is (".\scan.INI" in the current
// folder).
std::string ProfilePath(const std::string& file) {
  if (file.empty() || file.find_first_of("\\/:") != std::string::npos) return file;
  char folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return file;
  return std::string(folder, length) + "\\" + file;
}

// The code of a call that failed; a refusal without a code of its own still
// is a refusal.
int LastCode() {
  const DWORD code = GetLastError();
  return code != 0 ? static_cast<int>(code) : kAccessDenied;
}

// Removes the file, also when it is read-only.
void RemovePath(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

// `path` with its last part spelled as the existing file's name is, so a
// replacement keeps that spelling ("scan.ini" stays "scan.ini" when it is
// named ".\scan.INI"). Sets *attributes to the file's attributes, or to
// INVALID_FILE_ATTRIBUTES when it is not there.
std::string ExistingSpelling(const std::string& path, DWORD* attributes) {
  *attributes = INVALID_FILE_ATTRIBUTES;
  if (path.find_first_of("?*") != std::string::npos) return path;  // never a search pattern
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  *attributes = found.dwFileAttributes;
  const std::size_t separator = path.find_last_of("\\/:");
  return path.substr(0, separator == std::string::npos ? 0 : separator + 1) + found.cFileName;
}

class Win32ProfileStore : public ProfileStore {
 public:
  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    char buffer[kValueBuffer] = {};
    DWORD length = file.empty()
                       ? GetProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer, kValueBuffer)
                       : GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                                  kValueBuffer, file.c_str());
    if (length >= kValueBuffer) length = kValueBuffer - 1;
    return std::string(buffer, length);
  }

  bool Exists(const std::string& file) override {
    return GetFileAttributesA(ProfilePath(file).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  int Put(const std::string& file, const std::string& section, const std::string& key,
          const std::string& value) override {
    const BOOL written = file.empty()
                             ? WriteProfileStringA(section.c_str(), key.c_str(), value.c_str())
                             : WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
    return written ? 0 : LastCode();
  }

  // A side file left by a kill may be read-only or hidden, which CopyFileA
  // would not write over: it goes first. The copy takes the attributes of
  // the original, so a read-only file gives a read-only copy, which the
  // profile call refuses as it would refuse the file itself.
  int Duplicate(const std::string& from, const std::string& to) override {
    const std::string target = ProfilePath(to);
    RemovePath(target);
    return CopyFileA(ProfilePath(from).c_str(), target.c_str(), FALSE) ? 0 : LastCode();
  }

  int FlushToDisk(const std::string& file) override {
    HANDLE handle = CreateFileA(ProfilePath(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastCode();
    const int code = FlushFileBuffers(handle) ? 0 : LastCode();
    CloseHandle(handle);
    return code;
  }

  // A read-only file is not replaced (Windows would refuse it too), nor a
  // folder of that name.
  int MoveOver(const std::string& from, const std::string& to) override {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    const std::string target = ExistingSpelling(ProfilePath(to), &attributes);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
      return kAccessDenied;
    }
    const std::string source = ProfilePath(from);
    int code = 0;
    for (int attempt = 1; attempt <= kMoveAttempts; ++attempt) {
      if (MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
      code = LastCode();
      if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) break;
      if (attempt < kMoveAttempts) Sleep(kMoveRetryWait);
    }
    return code;
  }

  void Remove(const std::string& file) override { RemovePath(ProfilePath(file)); }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static Win32ProfileStore store;
  return store;
}
