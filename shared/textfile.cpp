// TextFile: lines of a fixed-width record appended to a text file through a
// write buffer, and the thread's file error state that every operation sets
// to the code it returns.
// All OS access goes through OsFile, so tests can break any call on purpose.
#include "textfile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "fixedtext.h"

namespace {

constexpr std::size_t kMinBufferSize = 1024;

// The last file operation's outcome on this thread: each thread that uses
// files sees only its own calls.
struct FileErrorState {
  int code = kFileOk;
  FixedText<255> text;
};

thread_local FileErrorState tlsFileError;

// Records `code` as the thread's last file error and returns it, so each
// operation ends with `return SetError(code)`.
int SetError(int code) {
  if (code == kFileOk) {
    // Success after success is the common case (each line added): the text
    // is blank already.
    if (tlsFileError.code != kFileOk) tlsFileError.text.Blank();
  } else {
    tlsFileError.text = ErrorTextFor(code);
  }
  tlsFileError.code = code;
  return code;
}

struct ErrorTextEntry {
  int code;
  const char* text;
};

// Texts of the codes the file layer produces or passes on. Codes missing
// here get the "Unknown Error Posted" text with their number.
constexpr ErrorTextEntry kErrorTexts[] = {
    {kFileNotFound, "File Not Found"},
    {kPathNotFound, "Path Not Found"},
    {kTooManyOpenFiles, "Too Many Open Files"},
    {kAccessDenied, "Access Denied"},
    {6, "Invalid File Handle"},
    {8, "Insufficient Memory"},
    {15, "Invalid Drive"},
    {32, "Sharing Violation"},
    {33, "Lock Violation"},
    {kFileNotOpen, "File Not Open"},
    {kInvalidFilename, "Invalid Filename"},
    {kFileAlreadyOpen, "File Already Open"},
    {81, "Unknown Error Posted"},
    {kWriteProtected, "Write Protected"},
    {39, "Disk Full"},
    {kDiskFull, "Disk Full"},
    {kResourceBusy, "Resource Busy"},
    {kDiskQuotaExceeded, "Disk Quota Exceeded"},
};

constexpr int kUnknownErrorCode = 81;

}  // namespace

int ErrorCode() { return tlsFileError.code; }

std::string ErrorText() { return tlsFileError.text.ClippedString(); }

std::string ErrorTextFor(int code) {
  for (const ErrorTextEntry& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return ErrorTextFor(kUnknownErrorCode) + " : " + NumberText(code);
}

TextFile::TextFile(std::function<std::string()> nameSource, std::size_t recordWidth, OsFile& os)
    : nameSource_(std::move(nameSource)), recordWidth_(recordWidth), os_(os) {}

TextFile::~TextFile() {
  // Whoever needs to know the outcome closes the file before its end.
  if (open_) static_cast<void>(Close());
}

// The name source's value read now, without its trailing spaces (leading
// spaces stay), as a full path against the current folder. Returns 0 or the
// error code (45 for a name or full path of 260 characters or more).
int TextFile::ResolveName(std::string* fullPath) {
  std::string name(Clip(nameSource_()));
  return os_.FullPath(name, fullPath);
}

int TextFile::Create() {
  if (open_) return SetError(kFileAlreadyOpen);
  std::string path;
  int code = ResolveName(&path);
  if (code == kFileOk) code = os_.CreateEmpty(path);
  return SetError(code);
}

int TextFile::Open(int accessMode) {
  if (open_) return SetError(kFileAlreadyOpen);
  std::string path;
  int code = ResolveName(&path);
  if (code != kFileOk) return SetError(code);
  OsFile::Handle handle = 0;
  code = os_.OpenShared(path, accessMode, &handle);
  if (code != kFileOk) return SetError(code);
  std::uint64_t length = 0;
  code = os_.Size(handle, &length);
  if (code != kFileOk) {
    os_.CloseFile(handle);
    return SetError(code);
  }
  handle_ = handle;
  bufferPosition_ = length;
  bufferCapacity_ = std::max(kMinBufferSize, 2 * recordWidth_);
  buffer_.assign(bufferCapacity_, '\0');
  bufferUsed_ = 0;
  bufferedLines_ = 0;
  open_ = true;
  return SetError(kFileOk);
}

int TextFile::Add(std::string_view record) {
  if (!open_) return SetError(kFileNotOpen);
  std::string_view field = record.substr(0, std::min(record.size(), recordWidth_));
  std::string_view text = Clip(field);
  const std::size_t lineLength = text.size() + 2;  // the text and CR LF
  // A line goes into the buffer whole, so a failed write-out never leaves
  // half a line behind: either the line is in the buffer or it was refused.
  if (bufferUsed_ + lineLength > bufferCapacity_) {
    if (const int code = WriteOutBuffer(); code != kFileOk) return SetError(code);
  }
  // Composed in the buffer itself, whose room was made at Open: no
  // allocation per line.
  char* line = buffer_.data() + bufferUsed_;
  if (!text.empty()) std::memcpy(line, text.data(), text.size());
  line[text.size()] = '\r';
  line[text.size() + 1] = '\n';
  bufferUsed_ += lineLength;
  ++bufferedLines_;
  return SetError(kFileOk);
}

int TextFile::WriteOut() {
  if (!open_) return SetError(kFileNotOpen);
  return SetError(WriteOutBuffer());
}

int TextFile::Flush() {
  if (!open_) return SetError(kFileNotOpen);
  if (const int code = WriteOutBuffer(); code != kFileOk) return SetError(code);
  return SetError(os_.Flush(handle_));
}

int TextFile::Close() {
  if (!open_) return SetError(kFileNotOpen);
  // Every step runs even after an earlier one failed, so the handle is
  // always released; the first failure is what Close reports, because a
  // file whose last lines did not reach the disk is not a saved file.
  int code = WriteOutBuffer();
  if (code != kFileOk) {
    // The last lines did not reach the file, and will not: cut away any
    // part of them a short write left, so the file ends with a whole line.
    os_.Truncate(handle_, bufferPosition_);
  }
  int flushCode = os_.Flush(handle_);
  if (code == kFileOk) code = flushCode;
  int closeCode = os_.CloseFile(handle_);
  if (code == kFileOk) code = closeCode;
  open_ = false;
  handle_ = 0;
  buffer_.clear();
  buffer_.shrink_to_fit();
  bufferUsed_ = 0;
  bufferedLines_ = 0;
  return SetError(code);
}

// Writes the buffer at the file offset of its first byte and empties it.
// A short write goes on with the rest, so a disk that fills up shows its own
// code (112, disk full) on the next call. Returns 0, the OS's code, or 5 for
// a write that stops without a code. On failure the buffer is kept as it
// is: the next write-out writes the same bytes at the same offset again, so
// bytes that did reach the file are overwritten with themselves, never
// duplicated, and no line is dropped without the caller having been told.
int TextFile::WriteOutBuffer() {
  std::size_t done = 0;
  while (done < bufferUsed_) {
    std::size_t written = 0;
    const int code = os_.WriteAt(handle_, bufferPosition_ + done, buffer_.data() + done, bufferUsed_ - done,
                                 &written);
    if (code != kFileOk) return code;
    if (written == 0) return kAccessDenied;
    done += written;
  }
  bufferPosition_ += bufferUsed_;
  bufferUsed_ = 0;
  bufferedLines_ = 0;
  return kFileOk;
}
