// The OS-level names of run locks.
#include "runlock.h"

#include <cstdint>

std::string RunLockKey(std::string_view name) {
  // FNV-1a, 64 bits: two different folders giving the same key is not a
  // case that needs handling (it would only refuse a second run).
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : name) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    hash ^= static_cast<unsigned char>(upper);
    hash *= 0x100000001b3ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string key = "collectors-";
  for (int shift = 60; shift >= 0; shift -= 4) key += kDigits[(hash >> shift) & 0xF];
  return key;
}
