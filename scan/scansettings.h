// scan's settings keys (section "Scanner" of scan.ini) and its command
// line: what is read at the start of a run, and Port, which the port probe
// writes back (LastError: lasterror.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdline.h"
#include "mainlocal.h"
#include "settingsfile.h"

inline constexpr const char* kSettingsFileName = ".\\scan.INI";
inline constexpr const char* kSettingsFileCheckName = ".\\SCAN.INI";
inline constexpr const char* kScannerSection = "Scanner";
inline constexpr const char* kDefaultExportFile = "DOWNLOAD.TXT";
inline constexpr const char* kDeleteSwitch = "/DELETE";

// Sets loc.device to "CS1504" and loc.port to 1, then reads Device and Port
// (an absent key keeps that default), Window and Silent (yes when their
// SettingFlag is not 0; absent or empty: no), and upper-cases loc.device.
void ReadSettings(SettingsFile& settings, MainLocal& loc);

// A Window or Silent value as the program keeps it: the whole number's
// lowest 8 bits, so "1" and "-1" are yes, "0", "256" and "" are no.
std::uint8_t SettingFlag(std::string_view value);

// Writes the port found by the port probe as Port.
void WritePort(SettingsFile& settings, std::int32_t port);

// True when the command line asks for the delete run ("/DELETE" anywhere).
bool IsDeleteRun(const CommandLine& commandLine);

// Parameter 1, or "DOWNLOAD.TXT" when there is none (or it is blank).
std::string ExportFileName(const CommandLine& commandLine);
