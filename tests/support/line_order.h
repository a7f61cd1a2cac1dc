// Line lists compared in order, for the checks that a run which met a
// fault wrote only lines a clean run writes, in the clean run's order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// True when every line of `part` is in `whole`, in the same order.
inline bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t next = 0;
  for (const std::string& line : part) {
    while (next < whole.size() && whole[next] != line) ++next;
    if (next == whole.size()) return false;
    ++next;
  }
  return true;
}
