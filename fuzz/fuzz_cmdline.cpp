// Fuzzes CommandLine::FromLine with arbitrary bytes as a whole command line
// and checks what every caller relies on: parameters are numbered from 1
// with empty texts outside, HasSwitch is a case-blind prefix test over the
// parameters, no parameter holds an unquoted separator, and FromArgs gives
// the parameters back as they are.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.h"
#include "fuzz_check.h"

namespace {

// The switch test as callers understand it, written apart from
// CommandLine's own loop: some parameter begins with `name`, ASCII letter
// case ignored. Both texts are folded to lower case through the two
// alphabets, then compared as plain prefixes.
std::string Folded(std::string_view text) {
  static const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  std::string folded(text);
  for (char& c : folded) {
    const std::size_t at = upper.find(c);
    if (at != std::string::npos) c = lower[at];
  }
  return folded;
}

bool SomeParameterBeginsWith(const std::vector<std::string>& params, std::string_view name) {
  const std::string wanted = Folded(name);
  return std::any_of(params.begin(), params.end(),
                     [&](const std::string& p) { return Folded(p).compare(0, wanted.size(), wanted) == 0; });
}

std::vector<std::string> AllParameters(const CommandLine& line) {
  std::vector<std::string> params;
  for (int n = 1; n <= line.Count(); ++n) params.push_back(line.Parameter(n));
  return params;
}

void CheckNumbering(const CommandLine& line) {
  FUZZ_CHECK(line.Count() >= 0);
  for (int n : {INT_MIN, -1, 0, line.Count() + 1, line.Count() + 2, INT_MAX}) FUZZ_CHECK(line.Parameter(n).empty());
}

void CheckSwitches(const CommandLine& line, const std::vector<std::string>& params, std::string_view input) {
  std::vector<std::string> names = {"", "/DELETE", "/delete", std::string(input.substr(0, 8))};
  for (const std::string& p : params) {
    names.push_back(p);
    names.push_back(p + "X");
    if (!p.empty()) names.push_back(p.substr(0, p.size() - 1));
  }
  for (const std::string& name : names)
    FUZZ_CHECK(line.HasSwitch(name) == SomeParameterBeginsWith(params, name));
  for (const std::string& p : params) FUZZ_CHECK(line.HasSwitch(p));
}

// Without any double quote in the line nothing can hide a separator: a
// parameter ends at a blank, a control character or ",", and at a "/"
// that is not its first character.
void CheckUnquotedSeparators(const std::vector<std::string>& params, std::string_view input) {
  if (input.find('"') != std::string_view::npos) return;
  for (const std::string& p : params) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(p[k]);
      FUZZ_CHECK(c >= '!' && c != ',');
      FUZZ_CHECK(c != '/' || k == 0);
    }
  }
}

// FromArgs takes each element as one parameter; fed the parameters back it
// must give them again. argv cannot carry a zero byte, so parameters holding
// one are left out on both sides.
void CheckRequoting(const std::vector<std::string>& params) {
  std::vector<std::string> expected;
  for (const std::string& p : params)
    if (p.find('\0') == std::string::npos) expected.push_back(p);

  std::vector<const char*> argv = {"prog"};
  for (const std::string& p : expected) argv.push_back(p.c_str());
  const CommandLine again = CommandLine::FromArgs(static_cast<int>(argv.size()), argv.data());
  FUZZ_CHECK(AllParameters(again) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const CommandLine line = CommandLine::FromLine(input);
  const std::vector<std::string> params = AllParameters(line);

  CheckNumbering(line);
  CheckSwitches(line, params, input);
  CheckUnquotedSeparators(params, input);
  CheckRequoting(params);
  return 0;
}
