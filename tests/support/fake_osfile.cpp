// FakeOsFile: in-memory files with per-call fault injection, for the tests
// of everything that writes through TextFile.
#include "fake_osfile.h"

#include <algorithm>

#include "textfile.h"

namespace {

// Adds `path` to the set when `on` is true and removes it otherwise; it keeps the held_ and read_
// sets that mark files another program has open.
void Mark(std::set<std::string>& paths, const std::string& path, bool on) {
  if (on) {
    paths.insert(path);
  } else {
    paths.erase(path);
  }
}

// Changes only the ASCII letters a to z, so that Identity compares paths without regard to case.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A name counts as absolute when it starts with a slash or backslash, or when its second character
// is a colon, as in "C:x".
bool IsAbsolute(const std::string& name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return true;
  return name.size() >= 2 && name[1] == ':';
}

}  // namespace

// A file that does not exist reads as an empty string, the same as an existing empty file.
std::string FakeOsFile::Contents(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second;
}

// `nth` counts on from the writes made so far: after 3 writes, FailWrite(1, c) makes the 4th write
// fail with c. The fault fires once and is then erased.
void FakeOsFile::FailWrite(int nth, int code) { failWriteAt_[writeCalls_ + nth] = code; }

void FakeOsFile::ShortWrite(int nth, std::size_t bytes) { shortWriteAt_[writeCalls_ + nth] = bytes; }

// Counts against every call through NextCall, not only writes, and fails just the one call.
void FakeOsFile::FailCall(int nth, int code) {
  failCallAt_ = calls_ + nth;
  failCallCode_ = code;
}

void FakeOsFile::FailEveryWriteFrom(int nth, int code) {
  failWritesFrom_ = calls_ + nth;
  failWritesCode_ = code;
  diskFilled_ = false;
}

// Runs the onCall hook first, then the crash check, which returns before calls_ is counted. A full
// disk answers 112 to writes and overrides a failCallAt_ code for the same call.
int FakeOsFile::NextCall(bool isWrite) {
  if (onCall) onCall();
  if (crash != nullptr && !crash->Live()) return kAccessDenied;  // the process is dead: nothing happens
  ++calls_;
  int code = 0;
  if (calls_ == failCallAt_) code = failCallCode_;
  if (fullDisk != nullptr && fullDisk->Full() && isWrite) code = 112;
  // The first write at or after failWritesFrom_ still succeeds but is marked to write half its
  // bytes, as a disk filling up mid-write; every later write fails with failWritesCode_.
  if (isWrite && failWritesFrom_ != 0 && calls_ >= failWritesFrom_) {
    if (diskFilled_) {
      code = failWritesCode_;
    } else {
      diskFilled_ = true;
      halfWriteDue_ = true;
      ++faultsFired_;
    }
  }
  if (code != 0) ++faultsFired_;
  return code;
}

void FakeOsFile::HoldByOtherProgram(const std::string& path, bool held) { Mark(held_, path, held); }

void FakeOsFile::ReadByOtherProgram(const std::string& path, bool reading) { Mark(read_, path, reading); }

void FakeOsFile::ClearFaults() {
  failWriteAt_.clear();
  shortWriteAt_.clear();
  everyWriteCode_ = 0;
  failCallAt_ = 0;
  failWritesFrom_ = 0;
  flushCode_ = 0;
  openCode_ = 0;
  createCode_ = 0;
  held_.clear();
  read_.clear();
}

bool FakeOsFile::IsOpenAnywhere(const std::string& path) const {
  if (held_.count(path) != 0) return true;
  for (const auto& entry : handles_) {
    if (entry.second == path) return true;
  }
  return false;
}

// A relative name is appended to currentFolder_, which must end with a separator, and a leading
// ".\\" is dropped first: with "C:\\data\\", ".\\a.txt" becomes "C:\\data\\a.txt". The length
// limit is checked before and after the join.
int FakeOsFile::FullPath(const std::string& name, std::string* fullPath) {
  if (name.empty() || name.size() >= kMaxPathLength) return kInvalidFilename;
  std::string path = IsAbsolute(name) ? name : currentFolder_ + (name.rfind(".\\", 0) == 0 ? name.substr(2) : name);
  // "." is the current folder itself, without a separator at its end.
  if (name == "." && !currentFolder_.empty()) path = currentFolder_.substr(0, currentFolder_.size() - 1);
  if (path.size() >= kMaxPathLength) return kInvalidFilename;
  *fullPath = path;
  return kFileOk;
}

// Gives two names for one file the same identity by replacing the longest matching folder alias in
// otherNames_ with its target. For example, alias "X:\\" with target "C:\\data" turns "x:\\a.txt"
// into "C:\\DATA\\A.TXT".
int FakeOsFile::Identity(const std::string& path, FileIdentity* identity) {
  if (identityFailure != 0) return identityFailure;
  std::string full;
  if (const int code = FullPath(path, &full); code != kFileOk) return code;
  std::string text = Upper(full);
  // The longest other name that the path starts with, as a whole folder.
  std::size_t longest = 0;
  std::string folder;
  for (const auto& [otherName, target] : otherNames_) {
    std::string name = Upper(otherName);
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    const bool starts = text.rfind(name, 0) == 0 &&
                        (text.size() == name.size() || text[name.size()] == '\\' || text[name.size()] == '/');
    if (starts && name.size() > longest) {
      longest = name.size();
      folder = Upper(target);
    }
  }
  if (longest != 0) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    text = folder + text.substr(longest);
  }
  while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  // FNV-1a of the text: a different text is a different file.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  identity->volume = 0x4b415353;  // one volume for every path
  identity->index = hash;
  return kFileOk;
}

// The createCode_ fault fires once. An existing file is emptied unless it is open or being read.
int FakeOsFile::CreateEmpty(const std::string& path) {
  if (const int injected = NextCall(false)) return injected;
  if (createCode_ != 0) {
    int code = createCode_;
    createCode_ = 0;
    return code;
  }
  if (IsOpenAnywhere(path) || read_.count(path) != 0) return kAccessDenied;
  files_[path].clear();
  return kFileOk;
}

// Any open handle or outside hold on the path blocks a second open, and accessMode is ignored.
int FakeOsFile::OpenShared(const std::string& path, int /*accessMode*/, Handle* handle) {
  if (const int injected = NextCall(false)) return injected;
  if (openCode_ != 0) {
    int code = openCode_;
    openCode_ = 0;
    return code;
  }
  if (!Exists(path)) return kFileNotFound;
  if (IsOpenAnywhere(path)) return kAccessDenied;
  *handle = nextHandle_++;
  handles_[*handle] = path;
  return kFileOk;
}

int FakeOsFile::Size(Handle handle, std::uint64_t* size) {
  if (const int injected = NextCall(false)) return injected;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;  // not an open handle
  *size = files_[it->second].size();
  return kFileOk;
}

// writeCalls_ is counted before NextCall, so FailWrite and ShortWrite numbering includes writes
// that a crash or call fault stopped. A write past the end pads with zero bytes: 2 bytes at offset
// 5 of a 3-byte file give 7 bytes, zeros at 3 and 4.
int FakeOsFile::WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
                        std::size_t* written) {
  *written = 0;
  int call = ++writeCalls_;
  if (const int injected = NextCall(true)) return injected;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  auto fail = failWriteAt_.find(call);
  if (fail != failWriteAt_.end()) {
    int code = fail->second;
    failWriteAt_.erase(fail);
    return code;
  }
  if (everyWriteCode_ != 0) return everyWriteCode_;
  if (halfWriteDue_) {
    halfWriteDue_ = false;
    length /= 2;
  }
  auto shortWrite = shortWriteAt_.find(call);
  if (shortWrite != shortWriteAt_.end()) {
    if (shortWrite->second < length) length = shortWrite->second;
    shortWriteAt_.erase(shortWrite);
  }
  std::string& bytes = files_[it->second];
  std::size_t start = static_cast<std::size_t>(offset);
  if (bytes.size() < start + length) bytes.resize(start + length, '\0');
  bytes.replace(start, length, data, length);
  *written = length;
  return kFileOk;
}

// A larger length extends the file with zero bytes.
int FakeOsFile::Truncate(Handle handle, std::uint64_t length) {
  if (const int injected = NextCall(false)) return injected;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  files_[it->second].resize(static_cast<std::size_t>(length), '\0');
  return kFileOk;
}

// flushCalls_ counts every flush, even one the crash point stops.
int FakeOsFile::Flush(Handle handle) {
  ++flushCalls_;
  if (const int injected = NextCall(false)) return injected;
  if (handles_.count(handle) == 0) return 6;
  if (flushCode_ != 0) {
    int code = flushCode_;
    flushCode_ = 0;
    return code;
  }
  return kFileOk;
}

// The handle is dropped even when NextCall injected a failure or the run is dead; that code is
// then returned.
int FakeOsFile::CloseFile(Handle handle) {
  const int injected = NextCall(false);
  if (handles_.erase(handle) == 0) return 6;
  return injected;
}

// An offset at or past the end reads 0 bytes and still succeeds.
int FakeOsFile::ReadAt(Handle handle, std::uint64_t offset, char* data, std::size_t length, std::size_t* read) {
  *read = 0;
  if (const int injected = NextCall(false)) return injected;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  const std::string& bytes = files_[it->second];
  if (offset >= bytes.size()) return kFileOk;
  const std::size_t n = std::min(length, bytes.size() - static_cast<std::size_t>(offset));
  bytes.copy(data, n, static_cast<std::size_t>(offset));
  *read = n;
  return kFileOk;
}

// Replaces any existing destination and removes the source. It fails when either side has an open
// handle, or when the destination is held or being read by another program.
int FakeOsFile::MoveOver(const std::string& from, const std::string& to) {
  if (const int injected = NextCall(false)) return injected;
  auto source = files_.find(from);
  if (source == files_.end()) return kFileNotFound;
  if (IsOpenAnywhere(from) || IsOpenAnywhere(to) || held_.count(to) != 0 || read_.count(to) != 0) return kAccessDenied;
  std::string bytes = std::move(source->second);
  files_.erase(source);
  files_[to] = std::move(bytes);
  return kFileOk;
}
