// Splitting of the command line into parameters.
#include "cmdline.h"

#include "blanks.h"

namespace {

// Characters below "!" end a parameter (and are skipped after one).
bool IsBelowBang(char c) { return static_cast<unsigned char>(c) < '!'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

CommandLine CommandLine::FromLine(std::string_view line) {
  CommandLine result;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && IsBlankChar(line[i])) ++i;

  // The program name: up to the next blank outside double quotes.
  bool quoted = false;
  while (i < n && (quoted || !IsBlankChar(line[i]))) {
    if (line[i] == '"') quoted = !quoted;
    ++i;
  }
  while (i < n && IsBlankChar(line[i])) ++i;

  while (i < n) {
    std::string param;
    quoted = false;
    // A pair of quotes that is a whole parameter ("" between separators)
    // is an empty parameter, not one quote character.
    if (line.substr(i, 2) == "\"\"" && (i + 2 == n || IsBelowBang(line[i + 2]) || line[i + 2] == ',')) i += 2;
    while (i < n) {
      char c = line[i];
      if (c == '"') {
        if (i + 1 < n && line[i + 1] == '"') {  // two quotes give one
          param += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && (IsBelowBang(c) || c == ',' || (c == '/' && !param.empty()))) break;
      param += c;
      ++i;
    }
    result.params_.push_back(param);
    // After a parameter: characters below "!", then at most one ",".
    while (i < n && IsBelowBang(line[i])) ++i;
    if (i < n && line[i] == ',') ++i;
  }
  return result;
}

CommandLine CommandLine::FromArgs(int argc, const char* const* argv) {
  CommandLine result;
  for (int a = 1; a < argc; ++a) result.params_.emplace_back(argv[a]);
  return result;
}

std::string CommandLine::Parameter(int n) const {
  if (n < 1 || n > Count()) return std::string();
  return params_[static_cast<std::size_t>(n - 1)];
}

bool CommandLine::HasSwitch(std::string_view name) const {
  for (const std::string& p : params_) {
    if (p.size() < name.size()) continue;
    bool match = true;
    for (std::size_t k = 0; k < name.size() && match; ++k) match = Lower(p[k]) == Lower(name[k]);
    if (match) return true;
  }
  return false;
}
