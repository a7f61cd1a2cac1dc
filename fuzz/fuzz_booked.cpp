// Fuzzes the booked file and the check of the scanner's records against it.
// Two properties:
// - any bytes: ParseBookedFile never reads past them, and what it accepts
//   comes back byte for byte when its blocks are written out again;
// - records from the input, cut into ranges at points from the input, and
//   a booked file made of each range's bytes (RangeBytes; the last block
//   "*" when the flags say so): CheckBookedScans finds the scanner begins
//   with the booked scans and covers exactly the ranges (a "*" block at
//   least its range, and then the very bytes booked).
//
// Input: a flags byte, a byte n, n bytes of booked file text (property
// one), then a record count byte and records (a length byte, the bytes),
// then cut points (one byte each, taken modulo the records + 1, sorted).
//   flags bit 0: the last block is "*"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bookedfile.h"
#include "bookedscans.h"
#include "fuzz_check.h"
#include "fuzz_reader.h"

namespace {

std::string Header(const std::string& count, std::size_t bytes) {
  return "#GEBOEKT " + count + " " + std::to_string(bytes) + "\r\n";
}

// Property one: what is accepted is blocks. Written out again (numbers
// without leading zeros) they parse to the same blocks, in no more bytes.
void CheckParse(const std::string& text) {
  std::vector<BookedBlock> blocks;
  std::string problem;
  if (!ParseBookedFile(text, &blocks, &problem)) {
    FUZZ_CHECK(problem.rfind("|Blok ", 0) == 0);
    return;
  }
  FUZZ_CHECK(text.empty() == blocks.empty());
  std::string again;
  for (const BookedBlock& block : blocks)
    again += Header(block.count ? std::to_string(*block.count) : "*", block.bytes.size()) + block.bytes;
  FUZZ_CHECK(again.size() <= text.size());
  std::vector<BookedBlock> reparsed;
  FUZZ_CHECK(ParseBookedFile(again, &reparsed, &problem));
  FUZZ_CHECK(reparsed.size() == blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    FUZZ_CHECK(reparsed[i].count == blocks[i].count);
    FUZZ_CHECK(reparsed[i].bytes == blocks[i].bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzReader in(data, size);
  const std::uint8_t flags = in.Byte();
  CheckParse(in.Bytes(in.Byte()));

  std::vector<FixedText<kBufferSize>> records;
  const std::size_t count = in.Byte() % 64;
  for (std::size_t i = 0; i < count && !in.AtEnd(); ++i) records.emplace_back(in.Bytes(in.Byte() % 40));
  std::vector<std::size_t> cuts;
  while (!in.AtEnd()) cuts.push_back(in.Byte() % (records.size() + 1));
  std::sort(cuts.begin(), cuts.end());

  const bool lastIsStar = (flags & 1) != 0 && !cuts.empty();
  std::vector<BookedBlock> blocks;
  std::string file;
  std::size_t from = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::string bytes = RangeBytes(records, from, cuts[i]);
    const bool star = lastIsStar && i + 1 == cuts.size();
    file += Header(star ? "*" : std::to_string(cuts[i] - from), bytes.size()) + bytes;
    from = cuts[i];
  }
  std::string problem;
  FUZZ_CHECK(ParseBookedFile(file, &blocks, &problem));
  FUZZ_CHECK(blocks.size() == cuts.size());

  const BookedCheck check = CheckBookedScans(blocks, records);
  FUZZ_CHECK(check.match == BookedMatch::Begins);
  FUZZ_CHECK(check.booked <= records.size());
  if (!lastIsStar) {
    FUZZ_CHECK(check.booked == (cuts.empty() ? 0 : cuts.back()));
  } else {
    const std::size_t start = cuts.size() > 1 ? cuts[cuts.size() - 2] : 0;
    FUZZ_CHECK(check.booked >= cuts.back());
    FUZZ_CHECK(RangeBytes(records, start, check.booked) == blocks.back().bytes);
  }
  return 0;
}
