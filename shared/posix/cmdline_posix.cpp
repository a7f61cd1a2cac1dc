// The process command line natively: each argv element is one parameter.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmdline.h"

// Reads the process's arguments from /proc/self/cmdline, each ended by a zero byte, program name
// first; FromArgs then skips that first one.
CommandLine ProcessCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  for (char c : all) {
    // A zero byte closes an argument, so an empty argument still becomes an empty parameter.
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<const char*> argv;
  // These pointers point into `args`, which lives until FromArgs has copied them.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return CommandLine::FromArgs(static_cast<int>(argv.size()), argv.data());
}
