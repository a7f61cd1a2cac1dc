// The simulated scanner's state file: which model is attached, the COM port
// it answers on, the stored records and the injected faults. Parsing and the
// rewrite that clearing needs; portable, no file access here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scannermodels.h"

struct SimState {
  // The attached scanner: a row of kScannerModels. It answers only through
  // its own driver library.
  const ScannerModel* model = FindScannerModel(kDefaultModelCode);
  std::int32_t port = 0;                        // COM port counted from 1; 0 = no port answers
  std::vector<std::string> records;             // each record as the driver delivers it, byte for byte
  std::map<std::int32_t, std::int32_t> counts;  // record index -> byte count returned instead of the length
  std::set<std::int32_t> skips;                 // record indexes that are not delivered
  std::int32_t initFailure = -1;                // init result on a port that does not answer
  std::optional<std::int32_t> readResult;       // read result instead of the number of records
  std::int32_t restoreResult = 0;
  std::int32_t powerDownResult = 0;
  std::optional<std::int32_t> clearResult;      // a failing erase: the clear call returns it and erases nothing
  std::optional<std::int32_t> clearedResult;    // an erase whose answer is lost: the clear erases, then returns it
  std::int32_t delayMilliseconds = 0;           // time each init and read call takes, as over a real serial line
  std::int32_t getDelayMilliseconds = 0;        // time each get call takes (a slow conversion)
};

// The record a "barcode" line stands for: the text in the model's record
// layout, as many bytes before and after it as the model's row says. Before
// the text: the code type 0x16, after a record mark 0x01 when there are two
// (CS1504: 0x01 0x16; CS2000: 0x16). After it: time stamp bytes 0x08 0x1E
// 0x0A 0x18, as many as the row has (CS1504: all four). All framing bytes
// are non-zero, so the text reads through to its end.
std::string RecordLayout(const ScannerModel& model, std::string_view text);

// Parses the text of a state file into `state`. Returns true when every line
// is a comment, blank or a valid directive and there is exactly one `model`
// line, naming a model code of kScannerModels; false otherwise (`state` then holds no meaning). Without a `port`
// line no port answers. Lines end at LF; a CR
// before the LF is dropped. Never throws on any input but allocation failure.
bool ParseSimState(std::string_view text, SimState& state);

// The state file text without its record lines (`barcode`, `raw`, `count`,
// `skip`): every other line kept byte for byte, in its order. What clearing
// the scanner writes back.
std::string WithoutRecords(std::string_view text);
