// Reading and writing scan's settings, and reading its command line.
#include "scansettings.h"

void ReadSettings(SettingsFile& settings, MainLocal& loc) {
  loc.device = "CS1504";
  loc.port = 1;
  settings.ReadInto(kScannerSection, "Device", loc.device);
  settings.ReadInto(kScannerSection, "Port", loc.port);
  loc.window = SettingFlag(settings.Read(kScannerSection, "Window")) != 0;
  loc.silent = SettingFlag(settings.Read(kScannerSection, "Silent")) != 0;
  loc.device.ToUpper();
}

std::uint8_t SettingFlag(std::string_view value) {
  // Kept in 8 bits: the conversion keeps the lowest 8 bits (256 -> 0, -1 -> 255).
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(SettingsNumber(value)) & 0xFFu);
}

void WritePort(SettingsFile& settings, std::int32_t port) {
  // A refused write is not reported: the next run probes the ports again.
  static_cast<void>(settings.Write(kScannerSection, "Port", static_cast<long long>(port)));
}

bool IsDeleteRun(const CommandLine& commandLine) { return commandLine.HasSwitch(kDeleteSwitch); }

std::string ExportFileName(const CommandLine& commandLine) {
  std::string name = commandLine.Parameter(1);
  if (IsBlank(name)) return kDefaultExportFile;
  return name;
}
