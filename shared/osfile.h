// OsFile: the one seam between TextFile and the operating system's file
// calls. The Win32 back end (shared/win32/osfile_win32.cpp) and the POSIX
// back end (shared/posix/osfile_posix.cpp) map OS errors to the file layer's
// codes (2, 3, 4, 5, 45, or another OS code passed on unchanged) in one
// function each; tests swap in FakeOsFile (tests/support/fake_osfile.h) to fail
// chosen calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Names and full paths must be shorter than this (the Windows limit);
// longer ones are refused with code 45.
constexpr std::size_t kMaxPathLength = 260;

// What the OS says a file or folder is, whatever name reached it: the
// volume it is on and its number on that volume. One folder reached through
// a drive letter mapped onto it (subst, a mapped share), its 8.3 short name,
// a junction or a symbolic link has one identity.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
};

class OsFile {
 public:
  using Handle = std::intptr_t;  // opaque; valid only between OpenShared and CloseFile

  virtual ~OsFile() = default;

  // Resolves `name` against the current working directory into a full path.
  // Returns 0, or 45 when the name or the full path is 260 characters or
  // longer (names starting with two backslashes are used as they are).
  virtual int FullPath(const std::string& name, std::string* fullPath) = 0;

  // The identity of the existing file or folder `path` (a name relative to
  // the current folder, or a full path). Returns 0, or an error code (2 or
  // 3 when it does not exist). Like FullPath it changes nothing.
  virtual int Identity(const std::string& path, FileIdentity* identity) = 0;

  // Creates `path` empty (CREATE_ALWAYS: truncates an existing file), with
  // read and write access and no sharing, and closes it at once. Returns 0
  // or an error code.
  virtual int CreateEmpty(const std::string& path) = 0;

  // Opens the existing file `path`; never makes it. For access mode 0x22:
  // read and write, others may open it for reading but not for writing.
  // Returns 0 and sets *handle, or an error code (2 when it does not exist).
  virtual int OpenShared(const std::string& path, int accessMode, Handle* handle) = 0;

  // Current length of the open file. Returns 0 or an error code.
  virtual int Size(Handle handle, std::uint64_t* size) = 0;

  // Writes `length` bytes at `offset`; *written receives the bytes written.
  // Returns 0 or an error code (a short write may return 0 with a smaller
  // *written).
  virtual int WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
                      std::size_t* written) = 0;

  // Cuts the open file to `length` bytes. Returns 0 or an error code.
  virtual int Truncate(Handle handle, std::uint64_t length) = 0;

  // Asks the OS to put the file's data on disk. Returns 0 or an error code.
  virtual int Flush(Handle handle) = 0;

  // Closes the handle. Returns 0 or an error code.
  virtual int CloseFile(Handle handle) = 0;

  // Moves the closed file `from` over `to` (made when missing) in one step,
  // and asks the OS to put the move on the disk: whatever happens, `to` is
  // its old self or the whole of `from`, never a mixture or nothing.
  // Refused (5) while another program has `to` open, as on Windows. scan
  // puts its delivery state and a delivered export file in place with it.
  // A stand-in that only writes need not offer it: this one refuses with 1.
  virtual int MoveOver(const std::string& from, const std::string& to) {
    static_cast<void>(from);
    static_cast<void>(to);
    return 1;
  }

  // Reads up to `length` bytes at `offset` of a file opened with read
  // access; *read receives the bytes read, fewer than asked (0 included)
  // only at the end of the file. Returns 0 or an error code. scan reads the
  // file of booked scans through it. A stand-in that only writes need not
  // offer it: this one refuses with 1 (ERROR_INVALID_FUNCTION).
  virtual int ReadAt(Handle handle, std::uint64_t offset, char* data, std::size_t length, std::size_t* read) {
    static_cast<void>(handle);
    static_cast<void>(offset);
    static_cast<void>(data);
    static_cast<void>(length);
    *read = 0;
    return 1;
  }
};

// The back end of this platform. Defined by the platform layer.
OsFile& SystemOsFile();
