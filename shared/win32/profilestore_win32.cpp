// ProfileStore of the Windows build: the system's own profile calls.
// A named file goes through GetPrivateProfileStringA and
// WritePrivateProfileStringA, the empty name through GetProfileStringA and
// WriteProfileStringA (the system's own initialisation file).
#include <windows.h>

#include <string>

#include "profilestore.h"
#include "textfile.h"

namespace {

// The profile calls fill a buffer of this size, terminating zero included.
constexpr DWORD kValueBuffer = 1024;

class Win32ProfileStore : public ProfileStore {
 public:
  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    char buffer[kValueBuffer] = {};
    DWORD length = file.empty()
                       ? GetProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer, kValueBuffer)
                       : GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                                  kValueBuffer, file.c_str());
    if (length >= kValueBuffer) length = kValueBuffer - 1;
    return std::string(buffer, length);
  }

  bool Exists(const std::string& file) override {
    return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  int Put(const std::string& file, const std::string& section, const std::string& key,
          const std::string& value) override {
    const BOOL written = file.empty()
                             ? WriteProfileStringA(section.c_str(), key.c_str(), value.c_str())
                             : WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
    if (written) return 0;
    // A refusal without a code of its own still is a refusal.
    const DWORD code = GetLastError();
    return code != 0 ? static_cast<int>(code) : kAccessDenied;
  }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static Win32ProfileStore store;
  return store;
}
