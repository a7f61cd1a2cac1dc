// The file of booked scans that the caller of /NAGEBOEKT and /WISGEBOEKT
// keeps: every booking since the scanner was last erased, as blocks, each
// a header line "#GEBOEKT <count> <bytes>" with CR LF, followed by exactly
// <bytes> bytes: the export file that booking booked, as scan wrote it.
// <count> is the number of scanner records the booking covered, or "*"
// for a booking whose count is not known (the largest run of records that
// converts to exactly those bytes). An empty file: nothing booked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "osfile.h"

// One booking.
struct BookedBlock {
  std::optional<std::int32_t> count;  // records covered; none for "*"
  std::string bytes;                  // the export lines booked
};

// A booked file larger than this is refused: no scanner holds so many
// scans (about two million export lines).
inline constexpr std::uint64_t kMaxBookedFileSize = 64ull * 1024 * 1024;

// Reads the whole file `path` into *bytes through `os` (opened for
// reading, others may read it too). Returns 0, the file layer's code (2
// when it does not exist), or 8 when it is larger than kMaxBookedFileSize.
int ReadBookedFile(OsFile& os, const std::string& path, std::string* bytes);

// Splits the file's bytes into blocks. Returns true when the whole text is
// such blocks; otherwise false with *problem saying where (for the report:
// "|Blok 2 (vanaf byte 37): ..."). Counts and byte counts are decimal
// digits, at most 2147483647; the header has no other blanks.
bool ParseBookedFile(std::string_view text, std::vector<BookedBlock>* blocks, std::string* problem);
