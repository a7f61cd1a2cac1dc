// Reading and writing whole files through OsFile.
#include "wholefile.h"

#include <cstddef>

#include "textfile.h"

namespace {
constexpr int kNotEnoughMemory = 8;  // the code of a file too large to read
}  // namespace

int ReadWholeFile(OsFile& os, const std::string& path, std::uint64_t maxSize, std::string* bytes) {
  bytes->clear();
  OsFile::Handle handle = 0;
  // Read access; others may read it too, but not write it while it is read.
  if (const int c = os.OpenShared(path, 0x20, &handle); c != 0) return c;
  std::uint64_t size = 0;
  int code = os.Size(handle, &size);
  if (code == 0 && size > maxSize) code = kNotEnoughMemory;
  if (code == 0) {
    bytes->resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (code == 0 && done < bytes->size()) {
      std::size_t read = 0;
      code = os.ReadAt(handle, done, &(*bytes)[done], bytes->size() - done, &read);
      if (code == 0 && read == 0) break;  // the file was shorter than its size said
      done += read;
    }
    bytes->resize(done);
  }
  const int closed = os.CloseFile(handle);
  if (code == 0) code = closed;
  if (code != 0) bytes->clear();
  return code;
}

int WriteWholeFile(OsFile& os, const std::string& path, std::string_view bytes) {
  if (const int c = os.CreateEmpty(path); c != 0) return c;
  OsFile::Handle handle = 0;
  if (const int c = os.OpenShared(path, kReadWriteDenyWrite, &handle); c != 0) return c;
  int code = 0;
  std::size_t done = 0;
  while (code == 0 && done < bytes.size()) {
    std::size_t written = 0;
    code = os.WriteAt(handle, done, bytes.data() + done, bytes.size() - done, &written);
    if (code == 0 && written == 0) code = kDiskFull;  // nothing taken: no room left
    done += written;
  }
  if (code == 0) code = os.Flush(handle);
  const int closed = os.CloseFile(handle);
  return code != 0 ? code : closed;
}
