// TextFile: an output text file bound to a name and a one-field record of
// fixed width. Each Add writes the record without its trailing spaces,
// followed by CR LF, through a write buffer; Close writes out the buffer,
// flushes and closes. No operation throws: each returns its code (0 for
// success), which the caller must look at, and also leaves it in the
// thread's error state (ErrorCode, ErrorText) for the texts that name it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "osfile.h"

// Codes the file layer itself produces.
enum FileErrorCode : int {
  kFileOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kFileNotOpen = 37,
  kInvalidFilename = 45,
  kFileAlreadyOpen = 52,
};

// OS codes the back ends report for a medium that takes no more data; the
// Win32 back end passes them on, the POSIX one maps its errno values to them.
enum MediumErrorCode : int {
  kWriteProtected = 19,
  kDiskFull = 112,
  kResourceBusy = 170,
  kDiskQuotaExceeded = 1295,
};

// The access mode both programs use: read and write, writes by others shut out.
constexpr int kReadWriteDenyWrite = 0x22;

class TextFile {
 public:
  // `nameSource` is asked for the file name at each Create and Open (its
  // trailing spaces are removed then). `recordWidth` is the width of the
  // record field; the write buffer is 1024 bytes or twice the width.
  TextFile(std::function<std::string()> nameSource, std::size_t recordWidth, OsFile& os = SystemOsFile());
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // An instance still open at its end is closed as by Close.
  ~TextFile();

  // Makes the file exist and be empty; the instance stays closed.
  // Each operation returns 0 or its error code. Errors: 52 when open, 45,
  // 3, 4, 5, or an OS code.
  [[nodiscard]] int Create();

  // Opens the existing file for appending. Errors: 52 when open, 2 when
  // missing (no file is made), 3, 4, 5, 45, or an OS code.
  [[nodiscard]] int Open(int accessMode = kReadWriteDenyWrite);

  // Appends `record` (the whole fixed-width field) as one line: its bytes up
  // to the last one that is not a space, then CR LF. Errors: 37 when not
  // open; the OS's code when a write-out fails (112 for a full disk; 5 when
  // a write stops without one); the line is then not written.
  [[nodiscard]] int Add(std::string_view record);

  // Writes the buffered lines to the file now (whole lines, the same bytes
  // a later write-out would write; no flush). Errors: 37 when not open; the
  // write-out's code as for Add (the lines stay buffered for the next Add,
  // WriteOut, Flush or Close).
  [[nodiscard]] int WriteOut();

  // Writes the buffered lines out as WriteOut does, then asks the OS to put
  // the file's data on disk, so a power cut cannot take them. Errors: 37
  // when not open; the write-out's code (the lines stay buffered); the
  // flush's code.
  [[nodiscard]] int Flush();

  // Writes out the buffer, flushes, closes. Errors: 37 when not open; the
  // write-out's, flush's or close's code when the data did not reach the
  // file (the instance is closed all the same).
  [[nodiscard]] int Close();

  bool IsOpen() const { return open_; }

  // Lines added since the last write-out that reached the file: they are
  // lost when the file is closed and its final write-out fails.
  std::size_t BufferedLines() const { return bufferedLines_; }

 private:
  int ResolveName(std::string* fullPath);
  int WriteOutBuffer();

  std::function<std::string()> nameSource_;
  std::size_t recordWidth_;
  OsFile& os_;
  bool open_ = false;
  OsFile::Handle handle_ = 0;
  std::uint64_t bufferPosition_ = 0;  // file offset of buffer_[0]
  std::vector<char> buffer_;  // bufferCapacity_ bytes while open; the first bufferUsed_ are lines
  std::size_t bufferUsed_ = 0;
  std::size_t bufferedLines_ = 0;
  std::size_t bufferCapacity_ = 0;
};

// The thread's last file error, the code the last TextFile operation
// returned: 0 after a success. For message texts that name the code.
int ErrorCode();

// The text for ErrorCode(), trailing spaces removed; empty after a success.
std::string ErrorText();

// The error text table: "File Not Found" for 2, ..., and
// "Unknown Error Posted : N" for a number without an entry.
std::string ErrorTextFor(int code);
