// MemoryProfileStore: initialisation files kept in memory for scan's unit
// tests. File, section and key names match without regard to letter case,
// as the profile calls do; every write is also logged, so a test can count
// how often a key was written. Writes can be refused on purpose (once, or
// from the nth on), and a CrashPoint can stop the run dead at any call.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "crash_point.h"
#include "profilestore.h"

class MemoryProfileStore : public ProfileStore {
 public:
  // Makes an empty file of that name (a settings file without keys).
  void MakeFile(const std::string& file) { files_[Lower(file)]; }

  bool Exists(const std::string& file) const { return files_.count(Lower(file)) != 0; }
  bool Exists(const std::string& file) override {
    if (crash != nullptr && !crash->Live()) return false;
    return static_cast<const MemoryProfileStore*>(this)->Exists(file);
  }

  // Sets a value as if the file held it (also makes the file).
  void Set(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    files_[Lower(file)][Lower(section)][Lower(key)] = value;
  }

  // The value, or "<absent>" when the key is not there.
  std::string Value(const std::string& file, const std::string& section, const std::string& key) const {
    return Get(file, section, key, "<absent>");
  }

  // Every Put so far as "section/key=value" (refused ones too).
  std::vector<std::string> puts;

  // The nth Put from now (1 = the next) is refused with `code`.
  void FailPut(int nth, int code) {
    failPutAt_ = putCalls_ + nth;
    failPutCode_ = code;
  }

  // Every Put from the nth from now on is refused with `code`.
  void FailEveryPutFrom(int nth, int code) {
    failPutsFrom_ = putCalls_ + nth;
    failPutCode_ = code;
  }

  int PutCalls() const { return putCalls_; }  // Put calls so far, refused ones included

  // When set, each call (Get, Exists, Put) first asks it whether the run is
  // still alive; a dead run's calls change nothing and fail.
  CrashPoint* crash = nullptr;

  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    if (crash != nullptr && !crash->Live()) return defaultValue;
    return static_cast<const MemoryProfileStore*>(this)->Get(file, section, key, defaultValue);
  }

  int Put(const std::string& file, const std::string& section, const std::string& key,
          const std::string& value) override {
    if (crash != nullptr && !crash->Live()) return 5;
    const int call = ++putCalls_;
    puts.push_back(section + "/" + key + "=" + value);
    if (call == failPutAt_ || (failPutsFrom_ != 0 && call >= failPutsFrom_)) return failPutCode_;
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
  int putCalls_ = 0;
  int failPutAt_ = 0;     // the Put call refused once (0: none)
  int failPutsFrom_ = 0;  // the first of the Put calls refused for good (0: none)
  int failPutCode_ = 0;
};
