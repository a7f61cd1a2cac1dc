// scan's settings (section "Scanner" of scan.ini) as one value, read once at
// the start of a run. Port is written back by the
// port probe; LastError has a file of its own (lasterror.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fixedtext.h"
#include "scannermodels.h"
#include "settingsfile.h"

inline constexpr const char* kSettingsFileName = ".\\scan.INI";
inline constexpr const char* kSettingsFileCheckName = ".\\SCAN.INI";
inline constexpr const char* kScannerSection = "Scanner";
// Written by the runs behind the booked scans (scanoptions.h): the
// caller's token, and the number of records the scanner held.
inline constexpr const char* kKenmerkKey = "Kenmerk";
inline constexpr const char* kRecordsKey = "Records";
// Written by the delivery run (deliveryrun.h): the number of the delivery
// the export file holds, and how many lines this run added to
// Scan_error.txt.
inline constexpr const char* kLeveringKey = "Levering";
inline constexpr const char* kMeldingenKey = "Meldingen";

// The settings of one run. Each key's default is what a scan.ini without it
// gives.
struct ScanSettings {
  FixedText<6> device = kDefaultModelCode;  // Device: the scanner model code, upper-cased
  std::int32_t port = 1;                    // Port: the serial port counted from 1 (1 = COM1)
  bool window = false;                      // Window: show the progress window
  bool silent = false;                      // Silent: reports go to Scan_error.txt instead of boxes
};

// Reads Device and Port (an absent key keeps its default; a present but
// empty one gives a blank model or port 0), Window and Silent (yes when
// their SettingFlag is not 0; absent or empty: no), and upper-cases the
// model code.
ScanSettings ReadScanSettings(SettingsFile& settings);

// A Window or Silent value as the program keeps it: the whole number's
// lowest 8 bits, so "1" and "-1" are yes, "0", "256" and "" are no.
std::uint8_t SettingFlag(std::string_view value);

// Writes the port found by the port probe as Port. A refused write is not
// reported: the next run probes the ports again.
void WritePort(SettingsFile& settings, std::int32_t port);
