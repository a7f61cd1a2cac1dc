// Test fixture for the simulated scanner: a fresh temporary folder per test
// with a state file and a trace file in it, named to the drivers through
// SCANNER_SIM and SCANNER_SIM_TRACE, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tempfolder.h"

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());  // an empty value removes the variable
#else
  if (value.empty()) unsetenv(name);
  else setenv(name, value.c_str(), 1);
#endif
}

class SimFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironment("SCANNER_SIM", StatePath().string());
    SetEnvironment("SCANNER_SIM_TRACE", TracePath().string());
  }

  void TearDown() override {
    SetEnvironment("SCANNER_SIM", "");
    SetEnvironment("SCANNER_SIM_TRACE", "");
  }

  std::filesystem::path StatePath() const { return folder_.Path() / "scanner.sim"; }
  std::filesystem::path TracePath() const { return folder_.Path() / "trace.txt"; }
  void WriteState(const std::string& text) const { WriteBytes(StatePath(), text); }
  std::string State() const { return ReadBytes(StatePath()); }
  std::string Trace() const { return ReadBytes(TracePath()); }

  TempFolder folder_;
};
