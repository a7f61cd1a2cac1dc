// The programs' command line: split into parameters by the Windows
// convention both programs share (quotes, "," and "/" as separators), and
// the switch test ("/DELETE" matches "/delete" and "/DELETEALL").
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CommandLine {
 public:
  // Splits a whole command line, program name first. Leading blanks and the
  // program name (up to the next blank outside double quotes) are skipped.
  static CommandLine FromLine(std::string_view line);

  // Builds the line from argv (argv[0] the program) with every element
  // quoted, so that each element becomes exactly one parameter even when it
  // holds blanks or slashes. Used by native builds.
  static CommandLine FromArgs(int argc, const char* const* argv);

  // Parameter n, counted from 1; empty when there is no such parameter.
  std::string Parameter(int n) const;

  // Number of parameters.
  int Count() const { return static_cast<int>(params_.size()); }

  // True when some parameter at least as long as `name` begins with it,
  // letter case ignored.
  bool HasSwitch(std::string_view name) const;

 private:
  std::vector<std::string> params_;
};

// The command line of this process: GetCommandLineA() on Windows. Defined
// by the platform layer.
CommandLine ProcessCommandLine();
