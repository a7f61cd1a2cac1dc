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

  // Takes argv (argv[0] the program): each element is exactly one parameter,
  // as it is, also when it is empty or holds blanks, quotes or slashes.
  // Used by native builds, where the shell has split the line already.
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

// The command line of this process. On Windows the wide command line in
// the ANSI code page, with "?" for a character the code page lacks (never
// a look-alike), so a name that cannot be given to the ANSI file calls is
// refused as invalid instead of naming another file. Natively argv.
// Defined by the platform layer.
CommandLine ProcessCommandLine();
