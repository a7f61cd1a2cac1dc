// ProfileStore: reading and writing keys of Windows initialisation files.
// On Windows the real profile calls (GetPrivateProfileStringA and family);
// natively our own INI engine (shared/inifile.h) that behaves like them.
// An empty file name means the system's own initialisation file.
#pragma once

#include <string>

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // The value of `key` in `section` of `file`, blanks around it dropped and
  // one outer pair of matching quotes removed, at most 1023 characters; or
  // `defaultValue`, its trailing spaces dropped, when the file, section or
  // key is missing. Section and key names match without regard to case.
  virtual std::string Get(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue) = 0;

  // True when the initialisation file `file` exists (a folder of that name
  // counts too); the name is found as Get and Put find it.
  virtual bool Exists(const std::string& file) = 0;

  // Sets `key` in `section` of `file` to `value`, making the key, the section
  // (at the end of the file) and the file when missing; an existing key is
  // replaced in place. Returns 0, or the OS's code when the file could not
  // be read or written. A Put may rewrite the whole file in place, as the
  // Windows profile calls do: the file is cut to nothing and written anew,
  // so a kill or a power cut in between leaves it empty or partly written.
  // SettingsFile therefore puts into a copy of a named file, which then
  // replaces the file (the steps below).
  [[nodiscard]] virtual int Put(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& value) = 0;

  // The file steps of that replacement. Names are found as Get and Put find
  // them; each returns 0 or the OS's code.
  //
  // Copies `from` to `to` byte for byte; a file `to` is replaced.
  [[nodiscard]] virtual int Duplicate(const std::string& from, const std::string& to) = 0;
  // Puts the data of `file` on the disk, so a power cut cannot take it.
  [[nodiscard]] virtual int FlushToDisk(const std::string& file) = 0;
  // Moves `from` over `to` (made when missing) in one step: whatever happens,
  // `to` is its old self or the whole of `from`, never a mixture or nothing.
  // A `to` that exists keeps its name's spelling. Refused, like a Put, when
  // `to` cannot be written (read-only, held by another program).
  [[nodiscard]] virtual int MoveOver(const std::string& from, const std::string& to) = 0;
  // Removes `file`; a file that is not there is no error.
  virtual void Remove(const std::string& file) = 0;
};

// The store of this platform. Defined by the platform layer.
ProfileStore& SystemProfileStore();
