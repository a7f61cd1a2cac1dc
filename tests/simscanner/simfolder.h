// Test fixture for the simulated scanner: a fresh temporary folder per test
// with a state file and a trace file in it, named to the drivers through
// SCANNER_SIM and SCANNER_SIM_TRACE, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());  // an empty value removes the variable
#else
  if (value.empty()) unsetenv(name);
  else setenv(name, value.c_str(), 1);
#endif
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class SimFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    do {
      folder_ = base / ("collect_simscanner_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));
    SetEnvironment("SCANNER_SIM", StatePath().string());
    SetEnvironment("SCANNER_SIM_TRACE", TracePath().string());
  }

  void TearDown() override {
    SetEnvironment("SCANNER_SIM", "");
    SetEnvironment("SCANNER_SIM_TRACE", "");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path StatePath() const { return folder_ / "scanner.sim"; }
  std::filesystem::path TracePath() const { return folder_ / "trace.txt"; }
  void WriteState(const std::string& text) const { WriteWholeFile(StatePath(), text); }
  std::string State() const { return ReadWholeFile(StatePath()); }
  std::string Trace() const { return ReadWholeFile(TracePath()); }

  std::filesystem::path folder_;
};
