// ProfileStore of the native build: our INI engine (shared/inifile.h) on
// files named the Windows way. "\" separates folders like "/", a name whose
// exact spelling does not exist finds the file in its folder whose name
// differs only in letter case (Windows file names ignore case), and the
// empty name is the system's own initialisation file:
//   $COLLECT_WIN_INI when set, else $XDG_CONFIG_HOME/collectors/win.ini,
//   else $HOME/.config/collectors/win.ini.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "inifile.h"
#include "profilestore.h"

namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

fs::path SystemIniPath() {
  std::string overridden = Environment("COLLECT_WIN_INI");
  if (!overridden.empty()) return fs::path(overridden);
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = Environment("HOME");
    config = (home.empty() ? std::string(".") : home) + "/.config";
  }
  return fs::path(config) / "collectors" / "win.ini";
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The file a Windows-style name stands for: the exact name when it exists,
// else the first entry of its folder whose name matches without regard to
// case, else the exact name (a new file is made under that spelling).
fs::path ResolveWindowsName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path exact(name);
  std::error_code error;
  if (fs::exists(exact, error) || !exact.has_filename()) return exact;

  const fs::path folder = exact.has_parent_path() ? exact.parent_path() : fs::path(".");
  const std::string wanted = exact.filename().string();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (SameNameIgnoringCase(it->path().filename().string(), wanted)) return exact.parent_path() / it->path().filename();
  }
  return exact;
}

fs::path FileFor(const std::string& file) { return file.empty() ? SystemIniPath() : ResolveWindowsName(file); }

class PosixProfileStore : public ProfileStore {
 public:
  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    return IniGetString(FileFor(file).string(), section, key, defaultValue);
  }

  void Put(const std::string& file, const std::string& section, const std::string& key,
           const std::string& value) override {
    const fs::path path = FileFor(file);
    if (file.empty()) {
      // The per-user folder of the system file may not exist yet.
      std::error_code error;
      fs::create_directories(path.parent_path(), error);
    }
    IniPutString(path.string(), section, key, value);
  }
};

}  // namespace

ProfileStore& SystemProfileStore() {
  static PosixProfileStore store;
  return store;
}
