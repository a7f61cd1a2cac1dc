// Parsing of the simulated scanner's state file, one directive per line, and
// the record-free rewrite used when the scanner is cleared.
#include "simstate.h"

#include <cstddef>

namespace {

// What separates the words of a directive: space and tab only. The state
// file is the simulator's own format, read by the driver DLLs, which link
// nothing of the programs' core; any other control byte belongs to a word.
bool IsWordSeparator(char c) { return c == ' ' || c == '\t'; }

// The line without its LF and without a CR before the LF.
std::string_view LineBody(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Splits `text` into lines, each with its LF (the last one may lack it).
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsWordSeparator(s.front())) s.remove_prefix(1);
  return s;
}

// Takes the next word off `s` (blanks before it skipped).
std::string_view TakeWord(std::string_view& s) {
  s = SkipBlanks(s);
  std::size_t n = 0;
  while (n < s.size() && !IsWordSeparator(s[n])) ++n;
  std::string_view word = s.substr(0, n);
  s.remove_prefix(n);
  return word;
}

// The words after a directive, up to a word starting with "#" (a note).
std::vector<std::string_view> Words(std::string_view rest) {
  std::vector<std::string_view> words;
  for (std::string_view w = TakeWord(rest); !w.empty() && w.front() != '#'; w = TakeWord(rest))
    words.push_back(w);
  return words;
}

// A signed 32-bit number in plain decimal, with an optional leading "-".
bool ParseNumber(std::string_view word, std::int32_t& value) {
  bool negative = !word.empty() && word.front() == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty() || word.size() > 10) return false;
  long long v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool ParseIndex(std::string_view word, std::int32_t& index) {
  return ParseNumber(word, index) && index >= 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes a raw record: \xHH is one byte, \\ a backslash, every other
// character stands for itself. A backslash followed by anything else is an
// error, so a mistyped escape does not silently become data.
bool DecodeRaw(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      i += 1;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// The text of a `barcode` or `raw` line: everything after the directive
// and the one blank that follows it, to the end of the line.
bool RestOfLine(std::string_view rest, std::string_view& text) {
  if (rest.empty()) {
    text = rest;
    return true;
  }
  if (!IsWordSeparator(rest.front())) return false;
  text = rest.substr(1);
  return true;
}

bool ParseModel(const std::vector<std::string_view>& w, SimState& state) {
  if (w.size() != 1) return false;
  state.model = FindScannerModel(w[0]);
  return state.model != nullptr && w[0] == state.model->code;
}

bool ParsePort(const std::vector<std::string_view>& w, SimState& state) {
  if (w.size() != 1) return false;
  if (w[0] == "none") {
    state.port = 0;
    return true;
  }
  return ParseNumber(w[0], state.port) && state.port >= 1;
}

bool ParseCount(const std::vector<std::string_view>& w, SimState& state) {
  std::int32_t index = 0, count = 0;
  if (w.size() != 2 || !ParseIndex(w[0], index) || !ParseNumber(w[1], count)) return false;
  state.counts[index] = count;
  return true;
}

bool ParseSkip(const std::vector<std::string_view>& w, SimState& state) {
  std::int32_t index = 0;
  if (w.size() != 1 || !ParseIndex(w[0], index)) return false;
  state.skips.insert(index);
  return true;
}

bool ParseFault(const std::vector<std::string_view>& w, SimState& state) {
  std::int32_t value = 0;
  if (w.size() != 2 || !ParseNumber(w[1], value)) return false;
  if (w[0] == "read") state.readResult = value;
  else if (w[0] == "init") state.initFailure = value;
  else if (w[0] == "restore") state.restoreResult = value;
  else if (w[0] == "powerdown") state.powerDownResult = value;
  else if (w[0] == "clear") state.clearResult = value;
  else if (w[0] == "cleared") state.clearedResult = value;
  else return false;
  return true;
}

// "delay MS": each init and read call takes MS milliseconds; "delay get
// MS": each get call does. 0 to 60000.
bool ParseDelay(const std::vector<std::string_view>& w, SimState& state) {
  const bool perRecord = w.size() == 2 && w[0] == "get";
  if (w.size() != 1 && !perRecord) return false;
  std::int32_t value = 0;
  if (!ParseNumber(w.back(), value) || value < 0 || value > 60000) return false;
  (perRecord ? state.getDelayMilliseconds : state.delayMilliseconds) = value;
  return true;
}

bool IsRecordDirective(std::string_view directive) {
  return directive == "barcode" || directive == "raw" || directive == "count" || directive == "skip";
}

// One non-comment line other than the model line.
bool ParseDirective(std::string_view directive, std::string_view rest, SimState& state) {
  std::string_view text;
  if (directive == "barcode") {
    if (!RestOfLine(rest, text)) return false;
    state.records.push_back(RecordLayout(*state.model, text));
    return true;
  }
  if (directive == "raw") {
    std::string bytes;
    if (!RestOfLine(rest, text) || !DecodeRaw(text, bytes)) return false;
    state.records.push_back(bytes);
    return true;
  }
  std::vector<std::string_view> words = Words(rest);
  if (directive == "port") return ParsePort(words, state);
  if (directive == "count") return ParseCount(words, state);
  if (directive == "skip") return ParseSkip(words, state);
  if (directive == "fault") return ParseFault(words, state);
  if (directive == "delay") return ParseDelay(words, state);
  return false;
}

}  // namespace

std::string RecordLayout(const ScannerModel& model, std::string_view text) {
  static const std::string kBefore = "\x01\x16";           // record mark, code type: the last ones taken
  static const std::string kAfter = "\x08\x1E\x0A\x18";  // time stamp: the first ones taken
  const std::size_t before = model.frameBefore < kBefore.size() ? model.frameBefore : kBefore.size();
  const std::size_t after = model.frameAfter < kAfter.size() ? model.frameAfter : kAfter.size();
  std::string record = kBefore.substr(kBefore.size() - before) + std::string(text) + kAfter.substr(0, after);
  // A layout with more frame bytes than these: padded with 0x20, non-zero too.
  record.insert(0, model.frameBefore - before, ' ');
  record.append(model.frameAfter - after, ' ');
  return record;
}

bool ParseSimState(std::string_view text, SimState& state) {
  state = SimState();
  // Barcode records are laid out for the model, wherever its line stands:
  // find the one model line first.
  std::vector<std::string_view> lines = SplitLines(text);
  int modelLines = 0;
  for (std::string_view line : lines) {
    std::string_view rest = LineBody(line);
    if (TakeWord(rest) != "model") continue;
    if (!ParseModel(Words(rest), state)) return false;
    ++modelLines;
  }
  if (modelLines != 1) return false;
  for (std::string_view line : lines) {
    std::string_view rest = LineBody(line);
    std::string_view directive = TakeWord(rest);
    if (directive.empty() || directive.front() == '#' || directive == "model") continue;
    if (!ParseDirective(directive, rest, state)) return false;
  }
  return true;
}

std::string WithoutRecords(std::string_view text) {
  std::string kept;
  for (std::string_view line : SplitLines(text)) {
    std::string_view rest = LineBody(line);
    if (!IsRecordDirective(TakeWord(rest))) kept += line;
  }
  return kept;
}
