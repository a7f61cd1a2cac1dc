// The delivery state: what scan knows of the deliveries it made to the
// till, kept in its own file beside scan.ini ("Scan_levering.txt").
//
// A delivery is the export file of the scans behind the booked ones, under
// a number the till passes back (/GELEVERD) once it has booked it. Until
// then the delivery is pending and delivered again, byte for byte, under
// the same number. Booked scans stay in the state until their erase is
// verified: a scanner that begins with them holds them still.
//
// The file is text, CR LF lines, ending with a checksum line; it is only
// ever replaced whole (written under a side name, put on the disk, then
// moved over the file). A file that does not read back exactly so, or
// whose checksum does not match, is damaged: never taken as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixedtext.h"
#include "osfile.h"
#include "scannerlink.h"

inline constexpr const char* kDeliveryStateFile = "Scan_levering.txt";
// The side file each write of the state goes through.
inline constexpr const char* kDeliveryStateSideFile = "Scan_levering.tx~";

// Scans as the scanner link fetched them (the record without its frame
// bytes), in the scanner's order.
using ScanTexts = std::vector<FixedText<kBufferSize>>;

// True when `scanner` holds at least the scans of `start`, and they come
// first, in the same order, text for text.
bool BeginsWith(const ScanTexts& scanner, const ScanTexts& start);

// The code a person's answer must carry to be taken for these scans: their
// count, "X", and eight hexadecimal digits of their checksum ("3X5A0C19E2").
std::string ScansCode(const ScanTexts& scans);

// A delivery the till has not acknowledged yet.
struct PendingDelivery {
  std::string number;       // what the till passes back with /GELEVERD once it is booked
  ScanTexts behind;         // the booked scans the scanner held before it
  ScanTexts scans;          // the scans it delivers
  std::string exportBytes;  // the export file, as delivered
  std::int32_t lines = 0;   // its lines (LastError of a delivery)
};

// Booked scans not yet known to be erased: the start of the scanner they
// were read from.
struct BookedScans {
  ScanTexts scans;
  // An erase of them was begun and its outcome is not known (the run was
  // stopped before it read the count again). A scanner that begins with
  // them is then the one case scan cannot decide alone.
  bool eraseBegun = false;
};

struct DeliveryState {
  std::string epoch;          // made with the state; begins every number
  std::uint64_t counter = 0;  // the last number given
  std::string lastBooked;     // the number the till acknowledged last; empty before the first
  // More than one only when scanners were swapped, or an erase's outcome
  // is not known.
  std::vector<BookedScans> booked;
  std::optional<PendingDelivery> pending;
};

// A new state: a new epoch, nothing delivered, nothing booked.
DeliveryState NewDeliveryState();

// Gives the next number: the epoch followed by the counter, one up.
std::string NextDeliveryNumber(DeliveryState& state);

// The file's bytes for `state`, checksum included.
std::string FormatDeliveryState(const DeliveryState& state);

// Reads the file's bytes. False when they are not exactly what
// FormatDeliveryState makes of some state (torn, changed by hand, another
// program's file): *state is then of no use.
bool ParseDeliveryState(std::string_view bytes, DeliveryState* state);

// What reading the state file gave.
enum class StateRead {
  Read,     // *state holds the file's state
  Missing,  // there is no file: no delivery was ever made here
  Damaged,  // the file is there but is not a whole state file
  Failed,   // the file could not be read (*code)
};

// Reads `path` (kDeliveryStateFile, or the tests' name).
StateRead ReadDeliveryState(OsFile& os, const std::string& path, DeliveryState* state, int* code);

// Writes the state: the whole file under `sidePath`, on the disk, then moved
// over `path`. Returns 0 or the refused call's code; the file then still
// holds the state before.
int WriteDeliveryState(OsFile& os, const std::string& path, const std::string& sidePath,
                       const DeliveryState& state);
