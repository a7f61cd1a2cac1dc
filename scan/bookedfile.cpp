// Reading and splitting the file of booked scans.
#include "bookedfile.h"

#include <cstddef>

#include "fixedtext.h"
#include "scanmessages.h"
#include "textfile.h"
#include "wholefile.h"

namespace {

constexpr std::string_view kHeaderStart = "#GEBOEKT ";

// A decimal number of 1 to 10 digits, at most 2147483647.
bool ParseCount(std::string_view digits, std::int32_t* value) {
  // Ten digits at most (9999999999) fit a long long, so the sum below cannot overflow.
  // "2147483648" passes this test and is refused by the INT32_MAX test instead.
  if (digits.empty() || digits.size() > 10) return false;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return false;
  *value = static_cast<std::int32_t>(n);
  return true;
}

// "|Blok 2 (vanaf byte 37" and the rest.
std::string BlockProblem(std::size_t block, std::size_t offset, const char* rest) {
  // Block numbers start at 1, and the offset is the byte where that block's header starts.
  return msg::kBookedBlock + NumberText(static_cast<long long>(block)) + msg::kBookedBlockAt +
         NumberText(static_cast<long long>(offset)) + rest;
}

}  // namespace

int ReadBookedFile(OsFile& os, const std::string& path, std::string* bytes) {
  return ReadWholeFile(os, path, kMaxBookedFileSize, bytes);
}

bool ParseBookedFile(std::string_view text, std::vector<BookedBlock>* blocks, std::string* problem) {
  blocks->clear();
  std::size_t at = 0;
  // Each pass consumes one header and its bytes. Empty text gives no blocks and returns true.
  for (std::size_t block = 1; at < text.size(); ++block) {
    const std::size_t lineEnd = text.find("\r\n", at);
    // Without a CR LF the header is empty, so it fails the prefix test.
    const std::string_view header =
        lineEnd == std::string_view::npos ? std::string_view() : text.substr(at, lineEnd - at);
    // Searching from just past the prefix finds the blank that ends the count. ParseCount then
    // refuses any later blank, because it accepts only digits.
    const std::size_t blank = header.find(' ', kHeaderStart.size());
    BookedBlock parsed;
    std::int32_t count = 0;
    std::int32_t length = 0;
    const bool wellFormed = header.substr(0, kHeaderStart.size()) == kHeaderStart &&
                            blank != std::string_view::npos &&
                            ParseCount(header.substr(blank + 1), &length);
    const std::string_view countText =
        wellFormed ? header.substr(kHeaderStart.size(), blank - kHeaderStart.size()) : std::string_view();
    if (!wellFormed || (countText != "*" && !ParseCount(countText, &count))) {
      *problem = BlockProblem(block, at, msg::kBookedBadHeader);
      return false;
    }
    if (countText != "*") parsed.count = count;
    const std::size_t bytesStart = lineEnd + 2;
    // A CR LF was found, so bytesStart is at most text.size(). For "#GEBOEKT * 3\r\nabc", lineEnd
    // is 12 and bytesStart is 14, leaving exactly 3 bytes; the next block would start at 17, which
    // ends the loop.
    if (text.size() - bytesStart < static_cast<std::size_t>(length)) {
      *problem = BlockProblem(block, at, msg::kBookedShort);
      return false;
    }
    parsed.bytes = std::string(text.substr(bytesStart, static_cast<std::size_t>(length)));
    blocks->push_back(std::move(parsed));
    at = bytesStart + static_cast<std::size_t>(length);
  }
  return true;
}
