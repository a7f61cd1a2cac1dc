// The delivery state and its file.
#include "deliverystate.h"

#include <chrono>

#include "wholefile.h"

namespace {

// The file's first line; ParseDeliveryState refuses any file that does not begin with it followed
// by CR LF.
constexpr std::string_view kFirstLine = "scan levering 1";
// No state comes near this: a scanner holds some thousands of scans.
constexpr std::uint64_t kMaxStateFileSize = 64ull * 1024 * 1024;
// Uppercase digits only, and HexValue accepts no lowercase, so a file whose hex was turned to
// lowercase reads as damaged.
constexpr const char* kDigits = "0123456789ABCDEF";

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the prime. It is
// the file's checksum and, cut to its upper half, ScansCode's.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Two digits per byte, high nibble first (the byte 0x3A gives "3A"), so any bytes, line breaks and
// '=' included, fit on one line of the file.
std::string Hex(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 0xF];
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False on an odd length or on any character outside 0-9 and A-F; bytes is cleared first, so on
// success it holds only this text's bytes.
bool Unhex(std::string_view text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    *bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

// Fills from the right with the low nibble and shifts, keeping only the lowest `digits` nibbles:
// FixedHex(0x1F, 4) gives "001F".
std::string FixedHex(std::uint64_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

// Only plain decimal digits, no sign and no leading zero except "0" itself, so each number has one
// spelling and reads back exactly as written. At most 19 digits keeps n below 2^64: 19 nines is
// about 1e19, the limit about 1.8e19.
bool ParseNumber(std::string_view digits, std::uint64_t* value) {
  if (digits.empty() || digits.size() > 19) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *value = n;
  return true;
}

// The file's lines, one "key=value" each.
class Writer {
 public:
  void Line(std::string_view key, std::string_view value) {
    text.append(key).append("=").append(value).append("\r\n");
  }
  void Scans(std::string_view key, const ScanTexts& scans) {
    Line(key, std::to_string(scans.size()));
    for (const auto& scan : scans) Line("s", Hex(scan.Clipped()));
  }
  std::string text;
};

// Reads the lines back in the order Writer wrote them; any other line
// makes the whole file damaged.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Takes the next line only when it begins with key and '=' (an empty value is allowed). The
  // position moves past CR LF only on success, and a last line without CR LF is refused.
  bool Line(std::string_view key, std::string* value) {
    const std::size_t end = text_.find("\r\n", at_);
    if (end == std::string_view::npos) return false;
    const std::string_view line = text_.substr(at_, end - at_);
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') return false;
    *value = std::string(line.substr(key.size() + 1));
    at_ = end + 2;
    return true;
  }
  // Looks at the next line without taking it, so an optional block can be told from the end of the
  // body.
  bool Next(std::string_view key) const {
    return text_.compare(at_, key.size() + 1, std::string(key) + "=") == 0;
  }
  bool Number(std::string_view key, std::uint64_t* value) {
    std::string text;
    return Line(key, &text) && ParseNumber(text, value);
  }
  // The count is bounded by the file size limit before any scan is read, and each scan's bytes
  // must fit kBufferSize, the size the FixedText holds.
  bool Scans(std::string_view key, ScanTexts* scans) {
    std::uint64_t count = 0;
    if (!Number(key, &count) || count > kMaxStateFileSize) return false;
    scans->clear();
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string hex;
      std::string bytes;
      if (!Line("s", &hex) || !Unhex(hex, &bytes) || bytes.size() > kBufferSize) return false;
      scans->emplace_back(bytes);
    }
    return true;
  }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// An epoch is 1 to 32 digits or uppercase letters; the eight letters NewDeliveryState makes always
// pass.
bool IsNumberText(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

}  // namespace

// Compares from the front, scan for scan: every scanner begins with an empty start, and a scanner
// with fewer scans never begins with a longer one.
bool BeginsWith(const ScanTexts& scanner, const ScanTexts& start) {
  if (scanner.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (!(scanner[i] == start[i])) return false;
  }
  return true;
}

// Each scan's hex with "\n" after it is hashed, and the upper 32 bits become the eight digits
// after the count, so the same scans in another order give another code.
std::string ScansCode(const ScanTexts& scans) {
  std::string all;
  for (const auto& scan : scans) all.append(Hex(scan.Clipped())).append("\n");
  return std::to_string(scans.size()) + "X" + FixedHex(Fnv1a(all) >> 32, 8);
}

DeliveryState NewDeliveryState() {
  // Eight letters from the clock (to its finest tick), where this process's
  // stack lies (a different place each start) and a count of the states
  // made in this process, mixed: another state made here later (the file
  // lost, or taken from another folder) does not give a number this one
  // gave. (The standard library's random device would double the size of
  // scan.exe.)
  static std::uint64_t made = 0;
  const int local = 0;
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  seed ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local)) * 0x9E3779B97F4A7C15ull;
  seed += ++made * 0xBF58476D1CE4E5B9ull;
  constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // no I or O beside 1 and 0
  DeliveryState state;
  for (int i = 0; i < 8; ++i) {
    // splitmix64: every bit of the seed reaches every letter.
    std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Each round picks one of the 24 letters, so the epoch is always eight letters of kLetters.
    state.epoch += kLetters[z % kLetters.size()];
  }
  return state;
}

// The counter is raised before use, so a new state's first number is its epoch followed by 1
// ("ABCDEFGH1"). The raised counter lives only in `state` until the state is written.
std::string NextDeliveryNumber(DeliveryState& state) {
  ++state.counter;
  return state.epoch + std::to_string(state.counter);
}

// Writes the keys in the exact order ParseDeliveryState reads them; the pending block only when
// there is one.
std::string FormatDeliveryState(const DeliveryState& state) {
  Writer out;
  out.text.append(kFirstLine).append("\r\n");
  out.Line("tijdperk", state.epoch);
  out.Line("teller", std::to_string(state.counter));
  // An empty lastBooked is written as "-", which ParseDeliveryState reads back as empty.
  out.Line("geboekt", state.lastBooked.empty() ? "-" : state.lastBooked);
  out.Line("sets", std::to_string(state.booked.size()));
  for (const BookedScans& set : state.booked) {
    out.Scans("set", set.scans);
    out.Line("wissen", set.eraseBegun ? "1" : "0");
  }
  if (state.pending) {
    const PendingDelivery& p = *state.pending;
    out.Line("open", p.number);
    out.Line("regels", std::to_string(p.lines));
    out.Scans("achter", p.behind);
    out.Scans("nieuw", p.scans);
    out.Line("export", Hex(p.exportBytes));
  }
  // The checksum covers every byte before its own line, the first line included.
  out.Line("controle", FixedHex(Fnv1a(out.text), 16));
  return out.text;
}

// The state is reset first; on false it may hold part of the file.
bool ParseDeliveryState(std::string_view bytes, DeliveryState* state) {
  *state = DeliveryState();
  // The last "controle=" is taken as the checksum line, and what follows it must be exactly that
  // key, 16 digits and CR LF, so trailing bytes or a torn end make the file damaged.
  const std::size_t check = bytes.rfind("controle=");
  if (check == std::string_view::npos) return false;
  if (bytes.substr(check) != "controle=" + FixedHex(Fnv1a(bytes.substr(0, check)), 16) + "\r\n") return false;
  if (bytes.compare(0, kFirstLine.size() + 2, std::string(kFirstLine) + "\r\n") != 0) return false;
  // The body covers only the lines between the first line and the checksum line.
  Reader body(bytes.substr(kFirstLine.size() + 2, check - kFirstLine.size() - 2));
  std::string booked;
  std::uint64_t sets = 0;
  if (!body.Line("tijdperk", &state->epoch) || !IsNumberText(state->epoch)) return false;
  if (!body.Number("teller", &state->counter)) return false;
  if (!body.Line("geboekt", &booked)) return false;
  state->lastBooked = booked == "-" ? std::string() : booked;
  if (!body.Number("sets", &sets)) return false;
  for (std::uint64_t i = 0; i < sets; ++i) {
    BookedScans set;
    std::uint64_t eraseBegun = 0;
    if (!body.Scans("set", &set.scans) || !body.Number("wissen", &eraseBegun) || eraseBegun > 1) return false;
    set.eraseBegun = eraseBegun == 1;
    state->booked.push_back(std::move(set));
  }
  // The pending block is read only when the next line is "open"; otherwise the body must end here.
  if (body.Next("open")) {
    PendingDelivery p;
    std::uint64_t lines = 0;
    std::string hex;
    // Lines above the int32 maximum are refused, so the cast below keeps the value.
    if (!body.Line("open", &p.number) || !body.Number("regels", &lines) || lines > 0x7FFFFFFF) return false;
    if (!body.Scans("achter", &p.behind) || !body.Scans("nieuw", &p.scans)) return false;
    if (!body.Line("export", &hex) || !Unhex(hex, &p.exportBytes)) return false;
    p.lines = static_cast<std::int32_t>(lines);
    state->pending = std::move(p);
  }
  // Any line left after the known ones makes the file damaged.
  return body.AtEnd();
}

StateRead ReadDeliveryState(OsFile& os, const std::string& path, DeliveryState* state, int* code) {
  std::string bytes;
  *code = ReadWholeFile(os, path, kMaxStateFileSize, &bytes);
  // ReadWholeFile's code 2 is taken as no file; any other non-zero code is a failed read and stays
  // in *code.
  if (*code == 2) return StateRead::Missing;
  if (*code != 0) return StateRead::Failed;
  return ParseDeliveryState(bytes, state) ? StateRead::Read : StateRead::Damaged;
}

int WriteDeliveryState(OsFile& os, const std::string& path, const std::string& sidePath,
                       const DeliveryState& state) {
  // A refused side write returns before the move, so path keeps the state before.
  if (const int c = WriteWholeFile(os, sidePath, FormatDeliveryState(state)); c != 0) return c;
  return os.MoveOver(sidePath, path);
}
