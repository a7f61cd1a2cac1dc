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

  // Sets `key` in `section` of `file` to `value`, making the key, the section
  // (at the end of the file) and the file when missing; an existing key is
  // replaced in place. Returns 0, or the OS's code when the file could not
  // be read or written (the file is then left as it was).
  // True when the initialisation file `file` exists (a folder of that name
  // counts too); the name is found as Get and Put find it.
  virtual bool Exists(const std::string& file) = 0;

  [[nodiscard]] virtual int Put(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) = 0;
};

// The store of this platform. Defined by the platform layer.
ProfileStore& SystemProfileStore();
