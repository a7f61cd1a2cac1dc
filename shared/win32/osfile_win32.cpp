// OsFile on Windows: the ANSI file calls (CreateFileA, SetFilePointer,
// WriteFile, FlushFileBuffers, CloseHandle). The OS enforces the sharing
// modes itself; this file only maps its error codes to the file layer's.
#include <windows.h>

#include <string>
#include <vector>

#include "osfile.h"
#include "textfile.h"

namespace {

// The one place where Windows error codes become file layer codes. Sharing
// and lock conflicts count as a refused access; names the system cannot
// use are invalid file names; a network path that is not there is a
// missing path. Every other code is passed on unchanged.
int FileErrorFromWin32(DWORD err) {
  switch (err) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kAccessDenied;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kInvalidFilename;
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    default:
      return static_cast<int>(err);
  }
}

int LastFileError() { return FileErrorFromWin32(GetLastError()); }

// Desired access for the access bits of an access mode (0 read, 1 write, 2 both).
DWORD DesiredAccessFor(int accessMode) {
  switch (accessMode & 0x03) {
    case 0:
      return GENERIC_READ;
    case 1:
      return GENERIC_WRITE;
    default:
      return GENERIC_READ | GENERIC_WRITE;
  }
}

// Share mode for the sharing bits of an access mode: 0x10 nobody else,
// 0x20 others may read, 0x30 others may write, 0x40 or 0 others may do both.
DWORD ShareModeFor(int accessMode) {
  switch (accessMode & 0x70) {
    case 0x10:
      return 0;
    case 0x20:
      return FILE_SHARE_READ;
    case 0x30:
      return FILE_SHARE_WRITE;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

// Wildcards are never part of a file name, but "?" is what the ANSI calls
// and our command line (cmdline_win32.cpp) make of a character outside the
// ANSI code page: such a name is refused instead of naming another file.
// The prefixes "\\?\" and "\\.\" are not names.
bool HasWildcard(const std::string& path) {
  std::size_t start = 0;
  if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) start = 4;
  return path.find_first_of("?*", start) != std::string::npos;
}

HANDLE ToWin32(OsFile::Handle handle) { return reinterpret_cast<HANDLE>(handle); }

class Win32OsFile : public OsFile {
 public:
  int FullPath(const std::string& name, std::string* fullPath) override {
    if (name.empty() || name.size() >= kMaxPathLength) return kInvalidFilename;
    if (HasWildcard(name)) return kInvalidFilename;
    if (name.rfind("\\\\", 0) == 0) {
      *fullPath = name;
      return kFileOk;
    }
    SetLastError(ERROR_SUCCESS);
    DWORD needed = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return GetLastError() == ERROR_SUCCESS ? kInvalidFilename : LastFileError();
    std::vector<char> buffer(needed);
    DWORD length = GetFullPathNameA(name.c_str(), needed, buffer.data(), nullptr);
    if (length == 0) return GetLastError() == ERROR_SUCCESS ? kInvalidFilename : LastFileError();
    if (length >= needed || length >= kMaxPathLength) return kInvalidFilename;
    fullPath->assign(buffer.data(), length);
    if (HasWildcard(*fullPath)) return kInvalidFilename;  // a current folder outside the code page
    return kFileOk;
  }

  // The volume's serial number and the file's index on it. A folder opens
  // only with FILE_FLAG_BACKUP_SEMANTICS; asking for no access at all opens
  // it whatever others hold, and changes nothing. A file system that gives
  // no index (0, as some network servers do) gives no identity: every
  // folder there would otherwise be one.
  int Identity(const std::string& path, FileIdentity* identity) override {
    if (HasWildcard(path)) return kInvalidFilename;
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFileError();
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL got = GetFileInformationByHandle(file, &info);
    const int code = got ? kFileOk : LastFileError();
    CloseHandle(file);
    if (code != kFileOk) return code;
    const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (index == 0) return ERROR_NOT_SUPPORTED;
    identity->volume = info.dwVolumeSerialNumber;
    identity->index = index;
    return kFileOk;
  }

  int CreateEmpty(const std::string& path) override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFileError();
    CloseHandle(file);
    return kFileOk;
  }

  int OpenShared(const std::string& path, int accessMode, Handle* handle) override {
    HANDLE file = CreateFileA(path.c_str(), DesiredAccessFor(accessMode), ShareModeFor(accessMode), nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFileError();
    *handle = reinterpret_cast<Handle>(file);
    return kFileOk;
  }

  int Size(Handle handle, std::uint64_t* size) override {
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    DWORD low = GetFileSize(ToWin32(handle), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return LastFileError();
    *size = (static_cast<std::uint64_t>(high) << 32) | low;
    return kFileOk;
  }

  int WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
              std::size_t* written) override {
    *written = 0;
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(ToWin32(handle), static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return LastFileError();
    // The buffer of a TextFile is a few kilobytes; a longer request is
    // written in part and reported as a short write.
    DWORD toWrite = length > MAXDWORD ? MAXDWORD : static_cast<DWORD>(length);
    DWORD done = 0;
    if (!WriteFile(ToWin32(handle), data, toWrite, &done, nullptr)) return LastFileError();
    *written = done;
    return kFileOk;
  }

  int Truncate(Handle handle, std::uint64_t length) override {
    LONG high = static_cast<LONG>(length >> 32);
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(ToWin32(handle), static_cast<LONG>(length & 0xFFFFFFFFu), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return LastFileError();
    return SetEndOfFile(ToWin32(handle)) ? kFileOk : LastFileError();
  }

  int Flush(Handle handle) override { return FlushFileBuffers(ToWin32(handle)) ? kFileOk : LastFileError(); }

  int CloseFile(Handle handle) override { return CloseHandle(ToWin32(handle)) ? kFileOk : LastFileError(); }

  // MOVEFILE_WRITE_THROUGH: the call returns once the move is on the disk.
  int MoveOver(const std::string& from, const std::string& to) override {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return kFileOk;
    return LastFileError();
  }

  int ReadAt(Handle handle, std::uint64_t offset, char* data, std::size_t length, std::size_t* read) override {
    *read = 0;
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(ToWin32(handle), static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return LastFileError();
    DWORD toRead = length > MAXDWORD ? MAXDWORD : static_cast<DWORD>(length);
    DWORD done = 0;
    if (!ReadFile(ToWin32(handle), data, toRead, &done, nullptr)) return LastFileError();
    *read = done;
    return kFileOk;
  }
};

}  // namespace

OsFile& SystemOsFile() {
  static Win32OsFile instance;
  return instance;
}
