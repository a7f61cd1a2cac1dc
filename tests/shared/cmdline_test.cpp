// Splitting the command line: one table of lines and the parameters and
// switch results expected from each.
#include "cmdline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The program name is never a parameter, and the parameters are numbered from 1.
struct Case {
  const char* line;
  std::vector<std::string> params;
  bool deleteSwitch;
};

// Blanks, tabs and line ends separate parameters. A comma ends one, and two commas give an empty
// parameter between them. A "/" outside quotes starts a new parameter. Quotes group text and are
// removed, and a doubled quote inside quotes gives one quote. The switch matches in any case and
// as a prefix: "/DELETEALL" counts but "/DEL" does not.
const Case kCases[] = {
    {"scan.exe", {}, false},
    {"  scan.exe   ", {}, false},
    {"\"C:\\Program Files\\scan.exe\" out.txt", {"out.txt"}, false},
    {"scan.exe /delete", {"/delete"}, true},
    {"scan.exe /DELETEALL", {"/DELETEALL"}, true},
    {"scan.exe /DEL", {"/DEL"}, false},
    {"scan.exe out.txt /DELETE", {"out.txt", "/DELETE"}, true},
    {"scan.exe out.txt/DELETE", {"out.txt", "/DELETE"}, true},
    {"scan.exe \"C:\\My Data\\out file.txt\"", {"C:\\My Data\\out file.txt"}, false},
    {"scan.exe name,word", {"name", "word"}, false},
    {"scan.exe name , word", {"name", "", "word"}, false},  // blanks after the comma are not skipped
    {"scan.exe name,,word", {"name", "", "word"}, false},
    {"scan.exe C:/data/out.txt", {"C:", "/data", "/out.txt"}, false},
    {"scan.exe \"C:/data/out.txt\"", {"C:/data/out.txt"}, false},
    {"scan.exe /x name", {"/x", "name"}, false},
    {"scan.exe a\"b c\"d", {"ab cd"}, false},
    {"scan.exe \"say \"\"hi\"\"\"", {"say \"hi\""}, false},
    {"scan.exe a\"\"b", {"a\"b"}, false},
    {"scan.exe \t\r\nfirst\tsecond", {"first", "second"}, false},
    {"scan.exe \"/DELETE\"", {"/DELETE"}, true},
    // A pair of quotes alone is an empty parameter.
    {"scan.exe \"\"", {""}, false},
    {"scan.exe \"\" /DELETE", {"", "/DELETE"}, true},
    {"scan.exe \"\",second", {"", "second"}, false},
    {"scan.exe a \"\" b", {"a", "", "b"}, false},
    {"scan.exe \"\"\"\"", {"\"\""}, false},
    {"scan.exe \"\"x", {"\"x"}, false},
};

}  // namespace

// The parameter just past the last must read as empty, so the check covers the end of the list as
// well as its contents.
TEST(CommandLine, SplitsParametersAndFindsSwitch) {
  for (const Case& c : kCases) {
    CommandLine cl = CommandLine::FromLine(c.line);
    ASSERT_EQ(cl.Count(), static_cast<int>(c.params.size())) << c.line;
    for (std::size_t i = 0; i < c.params.size(); ++i)
      EXPECT_EQ(cl.Parameter(static_cast<int>(i) + 1), c.params[i]) << c.line << " parameter " << i + 1;
    EXPECT_EQ(cl.Parameter(static_cast<int>(c.params.size()) + 1), "") << c.line;
    EXPECT_EQ(cl.HasSwitch("/DELETE"), c.deleteSwitch) << c.line;
  }
}

// Index 0, negative indexes and indexes past the count all give an empty string rather than
// failing.
TEST(CommandLine, ParameterOutOfRangeIsEmpty) {
  CommandLine cl = CommandLine::FromLine("scan.exe one");
  EXPECT_EQ(cl.Parameter(0), "");
  EXPECT_EQ(cl.Parameter(-1), "");
  EXPECT_EQ(cl.Parameter(2), "");
}

// FromArgs skips argv[0] and takes each other element whole, with no splitting at blanks, commas
// or slashes and no removing of quotes. So the 10 elements give 9 parameters.
TEST(CommandLine, EachArgvElementIsOneParameter) {
  const char* argv[] = {"/usr/bin/scan", "/tmp/my dir/out.txt", "a,b", "say \"x\"", "/DELETE", "\"", "\"\"", "\" /",
                        "", "after"};
  CommandLine cl = CommandLine::FromArgs(10, argv);
  ASSERT_EQ(cl.Count(), 9);
  EXPECT_EQ(cl.Parameter(1), "/tmp/my dir/out.txt");
  EXPECT_EQ(cl.Parameter(2), "a,b");
  EXPECT_EQ(cl.Parameter(3), "say \"x\"");
  EXPECT_TRUE(cl.HasSwitch("/DELETE"));
  EXPECT_EQ(cl.Parameter(5), "\"");
  EXPECT_EQ(cl.Parameter(6), "\"\"");
  EXPECT_EQ(cl.Parameter(7), "\" /");
  EXPECT_EQ(cl.Parameter(8), "");  // an empty element does not shift the ones after it
  EXPECT_EQ(cl.Parameter(9), "after");
}
