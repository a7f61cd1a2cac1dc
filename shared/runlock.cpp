// The names of run locks: what they guard, and their OS-level names.
#include "runlock.h"

#include <cstdint>

namespace {

constexpr const char kHexDigits[] = "0123456789abcdef";

std::string Hex(std::uint64_t value) {
  std::string text;
  for (int shift = 60; shift >= 0; shift -= 4) text += kHexDigits[(value >> shift) & 0xF];
  return text;
}

// "<" and ">" are in no Windows path, so an identity never reads as a
// path's text.
std::string IdentityText(const FileIdentity& identity) {
  return "<" + Hex(identity.volume) + ":" + Hex(identity.index) + ">";
}

}  // namespace

std::string FolderLockName(std::string_view kind, const std::string& folder, OsFile& os) {
  FileIdentity identity;
  if (os.Identity(folder, &identity) != 0) return std::string(kind) + " " + folder;
  return std::string(kind) + " " + IdentityText(identity);
}

std::string FileLockName(std::string_view kind, const std::string& file, OsFile& os) {
  // The folder keeps its separator: "C:\" is the root, "C:" would be the
  // drive's current folder.
  const std::size_t separator = file.find_last_of("\\/");
  FileIdentity identity;
  if (separator == std::string::npos || separator + 1 == file.size() ||
      os.Identity(file.substr(0, separator + 1), &identity) != 0) {
    return std::string(kind) + " " + file;
  }
  return std::string(kind) + " " + IdentityText(identity) + "\\" + file.substr(separator + 1);
}

std::string RunLockKey(std::string_view name) {
  // FNV-1a, 64 bits: two different folders giving the same key is not a
  // case that needs handling (it would only refuse a second run).
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : name) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    hash ^= static_cast<unsigned char>(upper);
    hash *= 0x100000001b3ull;
  }
  return "collectors-" + Hex(hash);
}
