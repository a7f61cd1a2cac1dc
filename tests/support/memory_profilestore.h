// MemoryProfileStore: initialisation files kept in memory for scan's unit
// tests. File, section and key names match without regard to letter case,
// as the profile calls do; every write is also logged, so a test can count
// how often a key was written.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "profilestore.h"

class MemoryProfileStore : public ProfileStore {
 public:
  // Makes an empty file of that name (a settings file without keys).
  void MakeFile(const std::string& file) { files_[Lower(file)]; }

  bool Exists(const std::string& file) const { return files_.count(Lower(file)) != 0; }
  bool Exists(const std::string& file) override { return static_cast<const MemoryProfileStore*>(this)->Exists(file); }

  // Sets a value as if the file held it (also makes the file).
  void Set(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    files_[Lower(file)][Lower(section)][Lower(key)] = value;
  }

  // The value, or "<absent>" when the key is not there.
  std::string Value(const std::string& file, const std::string& section, const std::string& key) const {
    return Get(file, section, key, "<absent>");
  }

  // Every Put so far as "section/key=value".
  std::vector<std::string> puts;

  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    return static_cast<const MemoryProfileStore*>(this)->Get(file, section, key, defaultValue);
  }

  int Put(const std::string& file, const std::string& section, const std::string& key,
          const std::string& value) override {
    puts.push_back(section + "/" + key + "=" + value);
    Set(file, section, key, value);
    return 0;
  }

 private:
  using Section = std::map<std::string, std::string>;
  using File = std::map<std::string, Section>;

  static std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }

  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) const {
    auto f = files_.find(Lower(file));
    if (f == files_.end()) return defaultValue;
    auto s = f->second.find(Lower(section));
    if (s == f->second.end()) return defaultValue;
    auto k = s->second.find(Lower(key));
    return k == s->second.end() ? defaultValue : k->second;
  }

  std::map<std::string, File> files_;
};
