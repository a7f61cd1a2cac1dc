// SettingsFile: named values in sections of a Windows initialisation file,
// read and written through the platform's ProfileStore, plus the manager's
// own bookkeeping section, loaded at Open and written back at Close.
#include "settingsfile.h"

#include <limits>

#include "textfile.h"

namespace {

constexpr const char* kBookkeepingSection = "__Dont_Touch_Me__";
constexpr const char* kCountKey = "Sectors";
constexpr const char* kMissingEntry = "---Unknown---";

// A larger Sectors count is corrupt. Neither program adds an entry, so a
// real file holds 0, or the few entries an earlier program left. Each entry
// costs the close one rewrite of the whole file (every profile write
// rewrites it; here into a copy that is put on the disk and moved over the
// file), so a close grows with the square of the count: 100 entries of at
// most 302 characters make a section of about 30 KB and a close that
// writes about 3 MB (and copies as much), plus a flush to the disk per
// entry; 100000 took some 40 minutes, and 2000000000 cannot be held in
// memory at all.
constexpr std::int32_t kMaxEntries = 100;

std::string EntryKey(long long number) { return std::string(kCountKey) + "_" + NumberText(number); }

// The text up to the next comma (or the end) from `*pos`; *pos moves past
// that comma.
std::string_view NextCommaField(std::string_view text, std::size_t* pos) {
  if (*pos > text.size()) return std::string_view();
  std::size_t comma = text.find(',', *pos);
  if (comma == std::string_view::npos) comma = text.size();
  std::string_view field = text.substr(*pos, comma - *pos);
  *pos = comma + 1;
  return field;
}

}  // namespace

SettingsFile::SettingsFile(ProfileStore& store) : store_(store) {}

void SettingsFile::Open(std::string_view fileName) {
  std::lock_guard<std::mutex> hold(lock_);
  fileName_ = std::string(fileName);
  bookkeeping_.clear();
  const std::int32_t count = SettingsNumber(store_.Get(fileName_, kBookkeepingSection, kCountKey, ""));
  // A corrupt count: the entries may belong to another program, so they
  // are neither trusted (none is read) nor destroyed (Close writes nothing).
  corruptCount_ = count > kMaxEntries;
  if (corruptCount_) return;
  for (std::int32_t i = 1; i <= count; ++i) {
    std::string value = store_.Get(fileName_, kBookkeepingSection, EntryKey(i), kMissingEntry);
    std::size_t pos = 0;
    Entry entry;
    entry.field1 = NextCommaField(value, &pos);
    entry.field2 = NextCommaField(value, &pos);
    entry.field3 = NextCommaField(value, &pos);
    bookkeeping_.push_back(entry);
  }
}

bool SettingsFile::FileExists(std::string_view fileName) {
  std::lock_guard<std::mutex> hold(lock_);
  return store_.Exists(std::string(fileName));
}

std::string SettingsFile::Read(std::string_view section, std::string_view key) {
  std::lock_guard<std::mutex> hold(lock_);
  return store_.Get(fileName_, std::string(section), std::string(key), "");
}

std::string SettingsFile::ReadWithDefault(std::string_view section, std::string_view key, const std::string& def) {
  std::lock_guard<std::mutex> hold(lock_);
  return store_.Get(fileName_, std::string(section), std::string(key), def);
}

void SettingsFile::ReadInto(std::string_view section, std::string_view key, std::int32_t& field) {
  field = SettingsNumber(ReadWithDefault(section, key, NumberText(field)));
}

int SettingsFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> hold(lock_);
  return PutWhole(std::string(section), std::string(key), std::string(value));
}

int SettingsFile::PutWhole(const std::string& section, const std::string& key, const std::string& value) {
  if (fileName_.empty()) return store_.Put(fileName_, section, key, value);
  const std::string side = SideFileName(fileName_);
  int code = 0;
  if (store_.Exists(fileName_)) {
    code = store_.Duplicate(fileName_, side);
  } else {
    store_.Remove(side);  // a side file left by a kill is not this file
  }
  if (code == 0) code = store_.Put(side, section, key, value);
  if (code == 0) code = store_.FlushToDisk(side);
  if (code == 0) code = store_.MoveOver(side, fileName_);
  sideFileInTheWay_.clear();
  if (code != 0) {
    // Refused, also on a disk without room for the copy: rewriting the file
    // in place there could cut it short. A side file that cannot be removed
    // (a folder of that name, a read-only file, one held open) refuses every
    // write until a person removes it, so it is named.
    store_.Remove(side);
    if (store_.Exists(side)) sideFileInTheWay_ = side;
  }
  return code;
}

std::string SettingsFile::SideFileInTheWay() {
  std::lock_guard<std::mutex> hold(lock_);
  return sideFileInTheWay_;
}

int SettingsFile::Write(std::string_view section, std::string_view key, long long value) {
  return Write(section, key, NumberText(value));
}

int SettingsFile::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  if (corruptCount_) {
    corruptCount_ = false;
    return 0;
  }
  int code = PutWhole(kBookkeepingSection, kCountKey, NumberText(static_cast<long long>(bookkeeping_.size())));
  for (std::size_t i = 0; i < bookkeeping_.size(); ++i) {
    const Entry& entry = bookkeeping_[i];
    std::string value = entry.field1.ClippedString() + "," + entry.field2.ClippedString() + "," +
                        entry.field3.ClippedString();
    const int entryCode = PutWhole(kBookkeepingSection, EntryKey(static_cast<long long>(i + 1)), value);
    if (code == 0) code = entryCode;
  }
  bookkeeping_.clear();
  return code;
}

std::string SideFileName(std::string_view file) {
  std::string side(file);
  if (!side.empty()) side.back() = side.back() == '~' ? '$' : '~';
  return side;
}

std::int32_t SettingsNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';

  // Accumulate up to just past the 32-bit range, then clamp.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
  long long magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  long long value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}
