// Our INI engine: looks keys up in, and edits, the text of a Windows
// initialisation file the way the Windows profile calls do. Lines not being
// changed keep every byte, whatever their spacing or line ends.
#include "inifile.h"

#include <vector>

#include "blanks.h"

namespace {

// One line of the file text: [begin, end) is its text, `next` is where the
// following line starts (end plus the length of the line break, if any).
struct Line {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
};

std::string_view TrimBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlankChar(text[start])) ++start;
  std::size_t stop = text.size();
  while (stop > start && IsBlankChar(text[stop - 1])) --stop;
  return text.substr(start, stop - start);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Splits at CR LF, LF or CR. A text ending in a line break has no empty
// line after it.
std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back({pos, content.size(), content.size()});
      break;
    }
    std::size_t next = end + 1;
    if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

std::string_view LineText(std::string_view content, const Line& line) {
  return content.substr(line.begin, line.end - line.begin);
}

// The name of a section header line "[name]", blanks around it dropped.
std::optional<std::string_view> SectionName(std::string_view text) {
  std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  std::size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(trimmed.substr(1, close - 1));
}

// A "key=value" line split at its first "=", blanks around both dropped.
// Comments, headers and lines without "=" are not keys.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyLine> ParseKeyLine(std::string_view text) {
  std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{TrimBlanks(trimmed.substr(0, equals)), TrimBlanks(trimmed.substr(equals + 1))};
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Index of the header line of the first section named `section`, or kNone.
std::size_t FindSection(std::string_view content, const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<std::string_view> name = SectionName(LineText(content, lines[i]));
    if (name && SameName(*name, section)) return i;
  }
  return kNone;
}

bool IsSectionHeader(std::string_view content, const Line& line) {
  return SectionName(LineText(content, line)).has_value();
}

// One outer pair of equal quotes, double or single, is not part of the value.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::string CutToMax(std::string_view value) { return std::string(value.substr(0, kIniMaxValue)); }

std::string KeyValueLine(std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key).append("=").append(value).append("\r\n");
  return line;
}

std::string AppendSection(std::string_view content, std::string_view section, std::string_view key,
                          std::string_view value) {
  std::string out(content);
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
  out.append("[").append(section).append("]\r\n");
  out += KeyValueLine(key, value);
  return out;
}

}  // namespace

std::optional<std::string> IniFindValue(std::string_view content, std::string_view section,
                                        std::string_view key) {
  const std::vector<Line> lines = SplitLines(content);
  const std::size_t header = FindSection(content, lines, section);
  if (header == kNone) return std::nullopt;
  for (std::size_t i = header + 1; i < lines.size() && !IsSectionHeader(content, lines[i]); ++i) {
    std::optional<KeyLine> entry = ParseKeyLine(LineText(content, lines[i]));
    if (entry && SameName(entry->key, key)) return CutToMax(Unquote(entry->value));
  }
  return std::nullopt;
}

std::string IniSetValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::vector<Line> lines = SplitLines(content);
  const std::size_t header = FindSection(content, lines, section);
  if (header == kNone) return AppendSection(content, section, key, value);

  std::size_t lastKey = header;
  for (std::size_t i = header + 1; i < lines.size() && !IsSectionHeader(content, lines[i]); ++i) {
    std::optional<KeyLine> entry = ParseKeyLine(LineText(content, lines[i]));
    if (!entry) continue;
    if (SameName(entry->key, key)) {
      // The key keeps its place, its spelling and its line end.
      std::string out(content.substr(0, lines[i].begin));
      out.append(entry->key).append("=").append(value);
      out.append(content.substr(lines[i].end));
      return out;
    }
    lastKey = i;
  }

  const Line& after = lines[lastKey];
  std::string out(content.substr(0, after.next));
  if (after.next == after.end) out += "\r\n";  // the last line of the file had no line break
  out += KeyValueLine(key, value);
  out.append(content.substr(after.next));
  return out;
}

std::string IniGetValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
  if (std::optional<std::string> value = IniFindValue(content, section, key)) return *value;
  // The profile calls drop trailing spaces of the default.
  std::size_t length = defaultValue.size();
  while (length > 0 && defaultValue[length - 1] == ' ') --length;
  return CutToMax(defaultValue.substr(0, length));
}
