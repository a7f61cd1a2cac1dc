// MemoryProfileStore: initialisation files kept in memory for scan's unit
// tests. File, section and key names match without regard to letter case,
// as the profile calls do; every write is also logged, so a test can count
// how often a key was written. Writes can be refused on purpose (once, or
// from the nth on; or any file step), and a CrashPoint can stop the run dead
// at any call.
//
// The file steps are modelled as the OS does them, each step one call the
// CrashPoint counts: a Put rewrites the whole file in place as the profile
// calls do, first cutting it to nothing, then writing it anew (a run
// stopped between the two leaves the file empty); a Duplicate makes the
// copy empty and then fills it; a MoveOver replaces its target in one step.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crash_point.h"
#include "full_disk.h"
#include "profilestore.h"

class MemoryProfileStore : public ProfileStore {
 public:
  // Makes an empty file of that name (a settings file without keys).
  void MakeFile(const std::string& file) { files_[Lower(file)]; }

  // Makes a folder of that name: it exists, a copy or put onto it is
  // refused with 5 and it cannot be removed (it is not empty).
  void MakeFolder(const std::string& name) { folders_.insert(Lower(name)); }

  bool Exists(const std::string& file) const {
    return files_.count(Lower(file)) != 0 || folders_.count(Lower(file)) != 0;
  }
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

  // The whole file as one text ("[section]key=value;..." in name order), or
  // "<missing>".
  std::string Dump(const std::string& file) const {
    auto f = files_.find(Lower(file));
    if (f == files_.end()) return "<missing>";
    std::string text;
    for (const auto& [section, keys] : f->second) {
      text += "[" + section + "]";
      for (const auto& [key, value] : keys) text += key + "=" + value + ";";
    }
    return text;
  }

  // Each whole state the file was left in by a finished Put or MoveOver, in
  // order (Dump's text); not the empty file between a Put's two steps.
  std::vector<std::string> History(const std::string& file) const {
    auto h = history_.find(Lower(file));
    return h == history_.end() ? std::vector<std::string>() : h->second;
  }

  // Every Put so far as "section/key=value" (refused ones too).
  std::vector<std::string> puts;

  // Every file step so far, refused ones too: "copy FROM -> TO", "put FILE
  // section/key=value", "flush FILE", "move FROM -> TO", "remove FILE".
  std::vector<std::string> steps;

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

  // The nth file step from now that can be refused (a copy, put, flush or
  // move; 1 = the next) is refused with `code` and changes nothing.
  void FailStep(int nth, int code) {
    failStepAt_ = stepCalls_ + nth;
    failStepCode_ = code;
  }

  int PutCalls() const { return putCalls_; }  // Put calls so far, refused ones included

  // When set, each call (Get, Exists, each step of a Put, Duplicate,
  // FlushToDisk, MoveOver, Remove) first asks it whether the run is still
  // alive; a dead run's calls change nothing and fail.
  CrashPoint* crash = nullptr;

  // When set, each file step that can be refused (a copy, put, flush or
  // move) is counted on this disk too; once it is full, a copy makes its
  // target empty and is refused with 112, and a put cuts its file to
  // nothing and is refused with 112 (as a profile call that rewrites its
  // file in place leaves it on a full disk).
  FullDisk* fullDisk = nullptr;

  std::string Get(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& defaultValue) override {
    if (crash != nullptr && !crash->Live()) return defaultValue;
    return static_cast<const MemoryProfileStore*>(this)->Get(file, section, key, defaultValue);
  }

  int Put(const std::string& file, const std::string& section, const std::string& key,
          const std::string& value) override {
    if (!Alive()) return 5;
    const int call = ++putCalls_;
    puts.push_back(section + "/" + key + "=" + value);
    if (const int refused = Step("put " + file + " " + section + "/" + key + "=" + value)) return refused;
    if (folders_.count(Lower(file)) != 0) return 5;
    if (call == failPutAt_ || (failPutsFrom_ != 0 && call >= failPutsFrom_)) return failPutCode_;
    // The profile call cuts the file to nothing and writes it anew.
    File whole = files_[Lower(file)];
    files_[Lower(file)].clear();
    if (!Alive()) return 5;
    if (diskFullNow_) return 112;
    whole[Lower(section)][Lower(key)] = value;
    files_[Lower(file)] = whole;
    Record(file);
    return 0;
  }

  int Duplicate(const std::string& from, const std::string& to) override {
    if (!Alive()) return 5;
    if (const int refused = Step("copy " + from + " -> " + to)) return refused;
    if (folders_.count(Lower(to)) != 0) return 5;
    auto source = files_.find(Lower(from));
    if (source == files_.end()) return 2;
    const File copy = source->second;
    files_[Lower(to)].clear();  // made empty first, then filled
    if (!Alive()) return 5;
    if (diskFullNow_) return 112;
    files_[Lower(to)] = copy;
    return 0;
  }

  int FlushToDisk(const std::string& file) override {
    if (!Alive()) return 5;
    if (const int refused = Step("flush " + file)) return refused;
    return static_cast<const MemoryProfileStore*>(this)->Exists(file) ? 0 : 2;
  }

  int MoveOver(const std::string& from, const std::string& to) override {
    if (!Alive()) return 5;
    if (const int refused = Step("move " + from + " -> " + to)) return refused;
    auto source = files_.find(Lower(from));
    if (source == files_.end()) return 2;
    const File moved = source->second;
    files_.erase(source);
    files_[Lower(to)] = moved;
    Record(to);
    return 0;
  }

  void Remove(const std::string& file) override {
    if (!Alive()) return;
    steps.push_back("remove " + file);
    files_.erase(Lower(file));
  }

 private:
  using Section = std::map<std::string, std::string>;
  using File = std::map<std::string, Section>;

  static std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }

  bool Alive() { return crash == nullptr || crash->Live(); }

  // Logs a file step that can be refused; returns the code it is refused
  // with (0: none).
  int Step(const std::string& text) {
    steps.push_back(text);
    diskFullNow_ = fullDisk != nullptr && fullDisk->Full();
    return ++stepCalls_ == failStepAt_ ? failStepCode_ : 0;
  }

  void Record(const std::string& file) { history_[Lower(file)].push_back(Dump(file)); }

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
  std::set<std::string> folders_;
  std::map<std::string, std::vector<std::string>> history_;
  int putCalls_ = 0;
  int failPutAt_ = 0;     // the Put call refused once (0: none)
  int failPutsFrom_ = 0;  // the first of the Put calls refused for good (0: none)
  int failPutCode_ = 0;
  int stepCalls_ = 0;
  int failStepAt_ = 0;  // the file step refused once (0: none)
  int failStepCode_ = 0;
  bool diskFullNow_ = false;  // the disk is full at the current step
};
