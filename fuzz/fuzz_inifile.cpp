// Fuzzes the INI engine's text functions (IniFindValue, IniSetValue) on
// arbitrary file text. The input is five lines - section, key, value, and
// the section and key of a second lookup - followed by the file text.
// Checks: lookups never fail and never return more than kIniMaxValue
// characters; a value set is found again as the engine describes it; a set
// changes no other key and at most the text of one line; setting the same
// value twice changes nothing more.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "inifile.h"

namespace {

struct Input {
  std::string section, key, value, probeSection, probeKey;
  std::string_view content;
};

// Takes the next line (without its LF) off the front of `rest`.
std::string TakeLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string line(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

Input Split(std::string_view rest) {
  Input in;
  in.section = TakeLine(rest);
  in.key = TakeLine(rest);
  in.value = TakeLine(rest);
  in.probeSection = TakeLine(rest);
  in.probeKey = TakeLine(rest);
  in.content = rest;
  return in;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& text) {
  std::size_t start = 0, stop = text.size();
  while (start < stop && IsBlank(text[start])) ++start;
  while (stop > start && IsBlank(text[stop - 1])) --stop;
  return text.substr(start, stop - start);
}

// Makes `text` fit for one line of the file: no line breaks, and none of
// the rarer blanks (VT, FF), whose handling the engine leaves open.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\v' || c == '\f') c = '_';
  return text;
}

// A section name a header "[name]" can carry: no "]", no blanks around.
std::string CleanSection(const std::string& raw) {
  std::string name = OneLine(raw);
  for (char& c : name)
    if (c == ']') c = '_';
  return TrimBlanks(name);
}

// A key a "key=value" line can carry: no "=", no blanks around, and not
// starting like a comment or a header.
std::string CleanKey(const std::string& raw) {
  std::string key = OneLine(raw);
  for (char& c : key)
    if (c == '=') c = '_';
  key = TrimBlanks(key);
  if (!key.empty() && (key[0] == ';' || key[0] == '[')) key[0] = '_';
  return key;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// What a lookup gives for a stored value: blanks around it dropped, one
// outer pair of equal double or single quotes removed, cut at the maximum.
std::string AsLookedUp(const std::string& value) {
  std::string v = TrimBlanks(value);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v.substr(0, kIniMaxValue);
}

void CheckLookup(std::string_view content, std::string_view section, std::string_view key) {
  const std::optional<std::string> found = IniFindValue(content, section, key);
  FUZZ_CHECK(!found || found->size() <= kIniMaxValue);
}

// Between the text before and after a set, only bytes of one line's text
// may differ or be inserted: what remains of `before` once the common start
// and end are taken away holds no line break.
void CheckOtherLinesKept(std::string_view before, std::string_view after) {
  const std::size_t shorter = before.size() < after.size() ? before.size() : after.size();
  std::size_t head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  const std::string_view removed = before.substr(head, before.size() - head - tail);
  FUZZ_CHECK(removed.find_first_of("\r\n") == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = Split(std::string_view(reinterpret_cast<const char*>(data), size));

  // Lookups of anything in anything.
  CheckLookup(in.content, in.section, in.key);
  CheckLookup(in.content, in.probeSection, in.probeKey);

  // A set of a well-formed section, key and value.
  const std::string section = CleanSection(in.section);
  const std::string key = CleanKey(in.key);
  const std::string value = OneLine(in.value);
  const std::string after = IniSetValue(in.content, section, key, value);

  const std::optional<std::string> found = IniFindValue(after, section, key);
  FUZZ_CHECK(found.has_value());
  FUZZ_CHECK(*found == AsLookedUp(value));

  if (!(SameName(in.probeSection, section) && SameName(in.probeKey, key)))
    FUZZ_CHECK(IniFindValue(in.content, in.probeSection, in.probeKey) ==
               IniFindValue(after, in.probeSection, in.probeKey));

  CheckOtherLinesKept(in.content, after);
  FUZZ_CHECK(IniSetValue(after, section, key, value) == after);
  return 0;
}
