// Whole files through the OsFile seam: read one at once, or write one
// whole and put it on the disk. scan reads the booked file and its
// delivery state with ReadWholeFile; it writes the delivery state and a
// delivered export file with WriteWholeFile under a side name, then moves
// that over the file (OsFile::MoveOver), so a reader only ever finds the
// old file or the whole new one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "osfile.h"

// Reads the whole file `path` into *bytes (opened for reading, others may
// read it too). Returns 0, the file layer's code (2 when it does not
// exist), or 8 when it is larger than `maxSize`. *bytes is empty unless 0.
int ReadWholeFile(OsFile& os, const std::string& path, std::uint64_t maxSize, std::string* bytes);

// Makes `path` anew holding exactly `bytes`, and puts it on the disk
// before it returns 0. Returns 0 or the first refused call's code (a
// write that wrote only part: 112, the disk is full); the file's bytes
// are then of no use.
int WriteWholeFile(OsFile& os, const std::string& path, std::string_view bytes);
