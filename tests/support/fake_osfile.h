// FakeOsFile: an in-memory OsFile for tests. Files are a map from full path
// to bytes; chosen calls can be made to fail or to write short, so a test
// can check that a caller reports the fault and loses or doubles nothing.
//
// Typical use:
//   FakeOsFile fs;
//   TextFile file([] { return std::string("OUT.TXT"); }, 32, fs);
//   fs.FailWrite(1, 112);          // the next WriteAt fails with 112
//   ... file.Create(); file.Open(); file.Add(...); file.Close(); ...
//   EXPECT_EQ(fs.Contents("OUT.TXT"), "...");
//
// Sharing follows the mode 0x22 rule: while a file has an open handle, a
// second OpenShared or a CreateEmpty of it fails with 5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "crash_point.h"
#include "full_disk.h"
#include "osfile.h"

class FakeOsFile : public OsFile {
 public:
  // --- The files ---

  // Makes a file with these bytes (replacing one of that full path).
  void SetFile(const std::string& path, const std::string& bytes) { files_[path] = bytes; }

  // True when a file of that full path exists.
  bool Exists(const std::string& path) const { return files_.count(path) != 0; }

  // The bytes of a file; empty when it does not exist.
  std::string Contents(const std::string& path) const;

  // Relative names resolve to `folder` + name in FullPath; by default the
  // folder is empty, so a name is its own full path. Names starting with a
  // "\" or "/" or holding a drive ("C:") are taken as they are; a leading
  // ".\" is dropped, and "." is the folder without its last character (its
  // separator).
  void SetCurrentFolder(const std::string& folder) { currentFolder_ = folder; }

  // --- Identity: one folder under two names ---

  // The folder `folder` is also reached as `otherName` (a drive letter
  // mapped onto it as subst does, its 8.3 short name, a junction): a path
  // that starts with otherName (letter case ignored) is the same file or
  // folder as the one that starts with `folder` instead. Identity gives
  // both one identity; everything else still takes paths as text.
  void AddFolderName(const std::string& otherName, const std::string& folder) { otherNames_[otherName] = folder; }

  // Identity fails with `code` while it is not 0 (for the folders that do
  // not exist).
  int identityFailure = 0;

  // --- Fault injection (each fault is used once unless said otherwise) ---

  // The nth WriteAt from now (1 = the next one) fails with `code` and
  // writes nothing.
  void FailWrite(int nth, int code);

  // The nth WriteAt from now writes only its first `bytes` bytes and
  // returns 0 with that smaller count.
  void ShortWrite(int nth, std::size_t bytes);

  // Every WriteAt fails with `code` until ClearFaults (a full disk).
  void FailEveryWrite(int code) { everyWriteCode_ = code; }

  // The next Flush fails with `code` (the data stays written).
  void FailFlush(int code) { flushCode_ = code; }

  // The next OpenShared fails with `code`; nothing is opened.
  void FailOpen(int code) { openCode_ = code; }

  // The next CreateEmpty fails with `code`; nothing is changed.
  void FailCreate(int code) { createCode_ = code; }

  // While held, OpenShared and CreateEmpty of `path` fail with 5, as when
  // another program has the file open.
  void HoldByOtherProgram(const std::string& path, bool held = true);

  // While read so, CreateEmpty of `path` fails with 5 but OpenShared works,
  // as when another program reads the file and lets others read and write
  // it.
  void ReadByOtherProgram(const std::string& path, bool reading = true);

  // The nth OS call from now (1 = the next one; every call but FullPath
  // counts: create, open, size, read, write, truncate, flush, close, move) fails with
  // `code` and does nothing, except that a failing close still releases
  // its handle. For fault loops over a whole run, with Calls().
  void FailCall(int nth, int code);

  // From the nth OS call from now on the disk is full: the first WriteAt
  // there writes only the first half of its bytes (the disk filled up in
  // the middle of it) and returns 0 with that count, every later WriteAt
  // fails with `code`.
  void FailEveryWriteFrom(int nth, int code);

  // Removes every pending fault and hold.
  void ClearFaults();

  // When set, every OS call (FullPath not counted) first asks it whether the
  // run is still alive; a dead run's calls do nothing and fail with 5.
  CrashPoint* crash = nullptr;

  // When set, every OS call (FullPath not counted) is counted on this disk
  // too; once it is full, every WriteAt fails with 112 and writes nothing.
  FullDisk* fullDisk = nullptr;

  // When set, called at the start of every OS call (FullPath not counted),
  // so a test can look at other state at that moment.
  std::function<void()> onCall;

  // --- Counters ---

  int WriteCalls() const { return writeCalls_; }  // WriteAt calls so far, failed ones included
  int Calls() const { return calls_; }            // OS calls so far (FullPath not counted)
  int FaultsFired() const { return faultsFired_; }  // calls failed by FailCall or FailEveryWriteFrom
  int FlushCalls() const { return flushCalls_; }
  int OpenHandles() const { return static_cast<int>(handles_.size()); }  // handles not yet closed

  // --- OsFile ---

  // Returns 45 for a name, or a full path, of 260 characters or more.
  int FullPath(const std::string& name, std::string* fullPath) override;
  // Every path has an identity (none is checked for existence): that of
  // its text with other names (AddFolderName) replaced, separators at its
  // end dropped and letter case ignored. Not counted as an OS call, like
  // FullPath: it changes nothing.
  int Identity(const std::string& path, FileIdentity* identity) override;
  int CreateEmpty(const std::string& path) override;
  int OpenShared(const std::string& path, int accessMode, Handle* handle) override;
  int Size(Handle handle, std::uint64_t* size) override;
  int WriteAt(Handle handle, std::uint64_t offset, const char* data, std::size_t length,
              std::size_t* written) override;
  int Truncate(Handle handle, std::uint64_t length) override;
  int Flush(Handle handle) override;
  int CloseFile(Handle handle) override;
  // Counted as an OS call like the others (FailCall, crash). A `from`
  // that is missing gives 2; a `to` open anywhere, or held by another
  // program, gives 5. The move is one step: a crash leaves it done or not.
  int MoveOver(const std::string& from, const std::string& to) override;
  // Counted as an OS call like the others (FailCall, crash).
  int ReadAt(Handle handle, std::uint64_t offset, char* data, std::size_t length, std::size_t* read) override;

 private:
  bool IsOpenAnywhere(const std::string& path) const;
  // Counts one OS call; returns the code it must fail with (0: none).
  int NextCall(bool isWrite);

  std::map<std::string, std::string> files_;
  std::string currentFolder_;
  std::map<std::string, std::string> otherNames_;  // other name -> the folder it reaches
  std::map<Handle, std::string> handles_;  // open handle -> full path
  Handle nextHandle_ = 1;
  std::set<std::string> held_;
  std::set<std::string> read_;  // read by another program that shares writing

  std::map<int, int> failWriteAt_;           // WriteAt call number -> code
  std::map<int, std::size_t> shortWriteAt_;  // WriteAt call number -> bytes written
  int everyWriteCode_ = 0;
  int flushCode_ = 0;
  int openCode_ = 0;
  int createCode_ = 0;

  int failCallAt_ = 0;  // call number that fails (0: none)
  int failCallCode_ = 0;
  int failWritesFrom_ = 0;  // call number from which every write fails (0: none)
  int failWritesCode_ = 0;
  bool diskFilled_ = false;   // the write that filled the disk has been made
  bool halfWriteDue_ = false; // the current WriteAt is that write

  int calls_ = 0;
  int faultsFired_ = 0;
  int writeCalls_ = 0;
  int flushCalls_ = 0;
};
