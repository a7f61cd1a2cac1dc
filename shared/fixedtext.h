// Fixed-width text: the one value type behind every text field of both
// programs. Assigning pads with spaces or cuts at the width, clipping removes
// trailing spaces (0x20) only, comparison pads the shorter side with spaces,
// and blank means spaces only. Header-only; no platform headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Length of `text` without its trailing spaces (0x20 only; tabs and zero
// bytes count as characters). Eight bytes at a time while they are all
// spaces: a 100-character field holding a 20-character line is clipped in
// ten steps, not eighty.
inline std::size_t ClippedLength(std::string_view text) {
  constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
  std::size_t n = text.size();
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + n - 8, 8);
    if (word != kEightSpaces) break;
    n -= 8;
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// `text` without its trailing spaces.
inline std::string_view Clip(std::string_view text) { return text.substr(0, ClippedLength(text)); }

// True when `text` is empty or holds spaces only.
inline bool IsBlank(std::string_view text) { return ClippedLength(text) == 0; }

// Compares two texts after padding the shorter one with spaces, byte for
// byte: "AB" equals "AB   ", and case matters.
inline bool PaddedEqual(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) return a == b;  // the same padding on both sides
  return Clip(a) == Clip(b);
}

// A whole number in plain decimal: no leading zeros or spaces, "-" when
// negative, "0" for zero.
inline std::string NumberText(long long value) { return std::to_string(value); }

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kWidth = N;

  FixedText() { bytes_.fill(' '); }
  FixedText(std::string_view value) { Assign(value); }  // NOLINT: assignment from text is the point
  FixedText(const char* value) { Assign(value); }       // NOLINT

  FixedText& operator=(std::string_view value) {
    Assign(value);
    return *this;
  }
  FixedText& operator=(const char* value) {
    Assign(value);
    return *this;
  }
  template <std::size_t M>
  FixedText& operator=(const FixedText<M>& other) {
    Assign(other.View());
    return *this;
  }

  // Pads `value` with spaces to the width, or cuts it there.
  void Assign(std::string_view value) {
    const std::size_t n = value.size() < N ? value.size() : N;
    const auto from = reinterpret_cast<std::uintptr_t>(value.data());
    const auto self = reinterpret_cast<std::uintptr_t>(bytes_.data());
    const bool ownBytes = n > 0 && from - self < N;  // unsigned: below the field wraps to large
    if (ownBytes) {  // a view of this field: move first, then pad the rest
      std::memmove(bytes_.data(), value.data(), n);
      std::memset(bytes_.data() + n, ' ', N - n);
      return;
    }
    // Blanking the whole field at its fixed width takes a few wide stores,
    // cheaper than a fill of the variable rest.
    bytes_.fill(' ');
    if (n > 0) std::memcpy(bytes_.data(), value.data(), n);
  }

  // Puts a number in plain decimal, padded like any text.
  void AssignNumber(long long value) { Assign(NumberText(value)); }

  // Fills the field with spaces.
  void Blank() { bytes_.fill(' '); }

  // All N characters, trailing spaces included.
  std::string_view View() const { return std::string_view(bytes_.data(), N); }

  // The characters up to the last one that is not a space.
  std::string_view Clipped() const { return ::Clip(View()); }
  std::string ClippedString() const { return std::string(Clipped()); }

  // Length without trailing spaces (leading spaces count).
  std::size_t Length() const { return ::ClippedLength(View()); }

  // True when the field holds spaces only.
  bool IsBlank() const { return Length() == 0; }

  // The first `count` characters (at most N), trailing spaces included.
  std::string_view First(std::size_t count) const { return View().substr(0, count < N ? count : N); }

  // The character at 0-based `index`; a space beyond the width.
  char At(std::size_t index) const { return index < N ? bytes_[index] : ' '; }

  // Writes `text` into the field from 0-based `index` on, cut at the width;
  // the other characters stay as they are.
  void Put(std::size_t index, std::string_view text) {
    if (index >= N) return;
    const std::size_t n = text.size() < N - index ? text.size() : N - index;
    if (n > 0) std::memmove(bytes_.data() + index, text.data(), n);
  }

  // Writes `text` right-aligned in the `width` characters from 0-based
  // `index` on: its last character lands on index + width - 1. Only the
  // characters of `text` are written (its last `width` when it is longer).
  void PutRight(std::size_t index, std::size_t width, std::string_view text) {
    if (text.size() > width) text.remove_prefix(text.size() - width);
    Put(index + width - text.size(), text);
  }

  // Replaces every `from` byte by `to`.
  void Replace(char from, char to) {
    for (char& c : bytes_) c = c == from ? to : c;  // no branch: the loop vectorises
  }

  // Upper-cases the ASCII letters a to z in place.
  void ToUpper() {
    for (char& c : bytes_)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }

  // The text without its leading and trailing spaces.
  std::string_view Trimmed() const {
    std::string_view v = Clipped();
    std::size_t start = 0;
    while (start < v.size() && v[start] == ' ') ++start;
    return v.substr(start);
  }

 private:
  std::array<char, N> bytes_;
};

template <std::size_t N>
bool operator==(const FixedText<N>& a, std::string_view b) {
  return PaddedEqual(a.View(), b);
}
template <std::size_t N>
bool operator!=(const FixedText<N>& a, std::string_view b) {
  return !PaddedEqual(a.View(), b);
}
template <std::size_t N, std::size_t M>
bool operator==(const FixedText<N>& a, const FixedText<M>& b) {
  return PaddedEqual(a.View(), b.View());
}
template <std::size_t N, std::size_t M>
bool operator!=(const FixedText<N>& a, const FixedText<M>& b) {
  return !PaddedEqual(a.View(), b.View());
}
