// SettingsFile: the settings manager of both programs, over a Windows
// initialisation file. Open loads the bookkeeping section
// "__Dont_Touch_Me__", Close writes it back (and so makes the file when it
// is missing). An unreadable file gives the default; a write returns the
// store's code (0, or the OS's code when the file was not written). Each
// operation holds the manager's lock.
//
// A write never rewrites a named file in place: the file is copied to a
// side file beside it (SideFileName: "scan.INI" gives "scan.IN~"), the
// value is put into the copy by the store (the same bytes the profile calls
// would have written into the file), the copy is put on the disk and then
// moved over the file in one step. A kill or a power cut at any instant
// leaves the file whole, as it was before the write or as it is after it;
// at worst a side file is left, which the next write replaces. When a step
// is refused (a disk without room for the copy included) the write is
// refused as a whole and the file keeps its bytes. The system's own file
// (the empty name) is written in place.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fixedtext.h"
#include "profilestore.h"

// The side file a named settings file is written through: its name with
// the last character replaced by "~" (by "$" when it is a "~"), so its
// full path is as long as the file's: "scan.INI" is written through
// "scan.IN~".
std::string SideFileName(std::string_view file);

class SettingsFile {
 public:
  explicit SettingsFile(ProfileStore& store = SystemProfileStore());

  // Binds the manager to `fileName` (empty: the system's own initialisation
  // file) and loads the bookkeeping list: "Sectors" entries, each
  // "Sectors_i" split at its commas into three fields of 100 characters
  // ("---Unknown---" when the key is missing). A count above
  // 100 is corrupt: no entry is read, and Close leaves the section as it is.
  void Open(std::string_view fileName);

  // True when the file `fileName` exists (a folder of that name counts too).
  bool FileExists(std::string_view fileName);

  // The stored value (blanks around it dropped, at most 1023 characters),
  // or an empty text when the key is absent.
  std::string Read(std::string_view section, std::string_view key);

  // The field receives the stored value; it keeps its value when the key is
  // absent. A present but empty key gives a blank text or the number 0; a
  // number field takes the value through SettingsNumber.
  template <std::size_t N>
  void ReadInto(std::string_view section, std::string_view key, FixedText<N>& field) {
    field = ReadWithDefault(section, key, std::string(field.View()));
  }
  void ReadInto(std::string_view section, std::string_view key, std::int32_t& field);

  // Stores a text, or a number in plain decimal. Returns 0 or the store's
  // error code.
  [[nodiscard]] int Write(std::string_view section, std::string_view key, std::string_view value);
  [[nodiscard]] int Write(std::string_view section, std::string_view key, long long value);

  // After a refused write: the side file (as named to the store, e.g.
  // ".\scan.IN~") when it is what refused it and could not be removed (a
  // folder of that name, a read-only file, one another program holds), so
  // a person can be told what to remove; else empty.
  std::string SideFileInTheWay();

  // Writes "Sectors" (always, also for an empty list, but not after a
  // corrupt count) and one "Sectors_i" per bookkeeping entry as
  // "field1,field2,field3", then forgets the list. Every entry is tried;
  // returns 0 or the first write's error code.
  [[nodiscard]] int Close();

 private:
  struct Entry {
    FixedText<100> field1, field2, field3;
  };
  std::string ReadWithDefault(std::string_view section, std::string_view key, const std::string& def);
  // Puts the value through the side file (see above). Returns 0 or the
  // first refused step's code; the file is then as it was.
  int PutWhole(const std::string& section, const std::string& key, const std::string& value);

  ProfileStore& store_;
  std::string fileName_;
  std::vector<Entry> bookkeeping_;
  bool corruptCount_ = false;  // Sectors above the bound: the section is left as found
  std::string sideFileInTheWay_;  // see SideFileInTheWay
  std::mutex lock_;
};

// Converts a settings value to a whole number: leading blanks, an optional
// sign, then decimal digits; anything else ends the number (no digits: 0).
// Values beyond the 32-bit range give the nearest 32-bit value.
std::int32_t SettingsNumber(std::string_view text);
