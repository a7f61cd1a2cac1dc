// FullDisk: the one disk under a whole run's fakes (FakeOsFile and
// MemoryProfileStore), which fills up after a chosen number of their calls
// and stays full. From then on every write that needs room is refused with
// 112, as the OS refuses it: a file write writes nothing; a copy has made
// its target and leaves it empty; a profile call that rewrites its file in
// place has already cut it. Steps that need no room (a flush, a move, a
// removal, a read) still work.
//
//   FullDisk disk(k);      // k calls have room, then the disk is full
//   files.fullDisk = &disk; store.fullDisk = &disk;
#pragma once

class FullDisk {
 public:
  // `callsWithRoom` calls have room; a negative number: the disk never fills.
  explicit FullDisk(int callsWithRoom = -1) : room_(callsWithRoom) {}

  // Counts one call; true when the disk is full at this call.
  bool Full() {
    ++calls_;
    return room_ >= 0 && calls_ > room_;
  }

  int Calls() const { return calls_; }  // calls counted so far

 private:
  int room_;
  int calls_ = 0;
};
