// CrashPoint: stops a whole run dead after a chosen number of OS calls, as a
// kill would, across every fake that shares it (files, settings, driver).
// The last allowed call completes; every later call does nothing and fails.
// What the fakes hold afterwards is what a kill at that instant leaves
// behind: bytes still in the program's own write buffer never get out.
//
//   CrashPoint crash(k);      // k calls happen, then the process is "dead"
//   files.crash = &crash; store.crash = &crash; driver.crash = &crash;
//   ... run the program ...; check what files and store hold
#pragma once

class CrashPoint {
 public:
  // `allowedCalls` calls happen; a negative number: the run never stops.
  explicit CrashPoint(int allowedCalls = -1) : allowed_(allowedCalls) {}

  // Counts one OS call. False when the run is already dead: the caller
  // must then do nothing and fail.
  bool Live() {
    if (allowed_ >= 0 && calls_ >= allowed_) return false;
    ++calls_;
    return true;
  }

  int Calls() const { return calls_; }  // calls that happened

 private:
  int allowed_;
  int calls_ = 0;
};
