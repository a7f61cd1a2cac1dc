// TextFile::Add composes each line in the file's write buffer: adding lines
// allocates no memory, also when the buffer is written out on the way, and
// the file holds the same bytes as always. This test program counts every
// allocation through a replaced global operator new, so it has its own
// executable.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "tempfolder.h"
#include "textfile.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Every TextFile operation returns the code it leaves in the thread's error
// state; the checks after it read either.
void SameAsErrorState(int returned) { EXPECT_EQ(returned, ErrorCode()) << "the returned code"; }

TEST(TextFileAdd, AllocatesNothingPerLine) {
  const TempFolder folder;
  const std::string path = folder.File("OUT.TXT");

  struct Case {
    const char* what;
    std::size_t width;
    std::string record;  // the field handed to Add
    std::string line;    // what one Add puts in the file
  } cases[] = {
      {"full 32-column field", 32, "8710400011668  ;          12ABCD", "8710400011668  ;          12ABCD\r\n"},
      {"trailing blanks dropped", 32, "ART-1" + std::string(27, ' '), "ART-1\r\n"},
      {"blank field", 32, std::string(32, ' '), "\r\n"},
      {"field longer than the width", 24, std::string(24, 'A') + "CUT", std::string(24, 'A') + "\r\n"},
      {"field wider than half the buffer", 600, std::string(599, 'W') + " ", std::string(599, 'W') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    constexpr int kLines = 2000;  // many write-outs of the buffer
    {
      TextFile file([&path] { return path; }, c.width);
      SameAsErrorState(file.Create());
      SameAsErrorState(file.Open());
      ASSERT_EQ(ErrorCode(), 0);
      const long before = gAllocations.load();
      for (int n = 0; n < kLines; ++n) SameAsErrorState(file.Add(c.record));
      const long during = gAllocations.load() - before;
      EXPECT_EQ(ErrorCode(), 0);
      EXPECT_EQ(during, 0) << "allocations while adding " << kLines << " lines";
      SameAsErrorState(file.Close());
      EXPECT_EQ(ErrorCode(), 0);
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    for (int n = 0; n < kLines; ++n) expected += c.line;
    EXPECT_TRUE(bytes == expected) << "file of " << bytes.size() << " bytes, expected " << expected.size();
  }
}

}  // namespace
