// Reading scan's settings; writing Port.
#include "scansettings.h"

ScanSettings ReadScanSettings(SettingsFile& settings) {
  ScanSettings read;
  settings.ReadInto(kScannerSection, "Device", read.device);
  settings.ReadInto(kScannerSection, "Port", read.port);
  // Any value whose SettingFlag is not 0 counts as yes: "257" gives 1, so yes.
  read.window = SettingFlag(settings.Read(kScannerSection, "Window")) != 0;
  read.silent = SettingFlag(settings.Read(kScannerSection, "Silent")) != 0;
  // Upper-cased after reading, so "csx" and "CSX" give the same model code.
  read.device.ToUpper();
  return read;
}

std::uint8_t SettingFlag(std::string_view value) {
  // Kept in 8 bits: the conversion keeps the lowest 8 bits (256 -> 0, -1 -> 255).
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(SettingsNumber(value)) & 0xFFu);
}

void WritePort(SettingsFile& settings, std::int32_t port) {
  static_cast<void>(settings.Write(kScannerSection, "Port", static_cast<long long>(port)));
}
