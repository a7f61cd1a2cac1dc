// LastError: the result of a run that the consuming application reads from
// scan.ini and acts on. A positive number says "the export file holds this
// download whole: book it, then erase the scanner". So a run first marks
// itself unfinished (kLastErrorIncomplete) before it touches the export
// file or the scanner, and writes its true result only at its end, once the
// export file is complete and closed: a run that is killed, or whose export
// misses a line, never leaves a positive number behind, nor an earlier
// run's. When the settings file refuses either write, a box says so in
// every mode, silent included, because the file then holds a stale value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settingsfile.h"

// LastError of a run whose export file is not complete (a line refused or
// not delivered, the file not opened or not saved), and of a run that has
// not finished yet. Far from the drivers' small negative codes, so the
// consuming application can never take it for a driver's answer.
inline constexpr std::int32_t kLastErrorIncomplete = -100;

// LastError of a download whose export file could not be made (a folder
// that is not there, a device name such as CON or LPT1, a full path of 260
// characters or more, a parameter 1 too long to be a name): the scanner was
// not contacted. Not 0, which says "no barcodes".
inline constexpr std::int32_t kLastErrorExportNotMade = -101;

// LastError of a download whose link did not open: no scanner answered on
// any port (or the model code is none of the known ones). Not 0, which says
// "no barcodes": the scanner may hold scans.
inline constexpr std::int32_t kLastErrorNoScanner = -102;

// Writes `value` as LastError of section Scanner. Returns 0 or the
// settings store's code.
[[nodiscard]] int WriteLastError(SettingsFile& settings, std::int32_t value);

// The box for a refused LastError write: "LastError kon niet in het
// instellingen bestand worden gezet. Fout: <code> (<text>)|Bestand: <path>",
// then `runSummary` (what the run did; empty at the start of a run), then
// the warning not to erase the scanner before the export file is checked.
std::string LastErrorNotWrittenMessage(int code, std::string_view settingsPath, std::string_view runSummary);

// What a download did, for that box: "|Gelezen barcodes: 22. Het export
// bestand is compleet." (or "NIET compleet."), or, when nothing was read,
// "|Er zijn geen barcodes gelezen. Resultaat: <readResult>".
std::string DownloadSummary(std::int32_t readResult, bool exportComplete);

// What a delete run did: "|De scanner is gewist." for the result 0, else
// "|De scanner is NIET gewist. Resultaat: <result>".
std::string DeleteSummary(std::int32_t result);

// LastError of a delete run that did not erase the scanner: the driver's
// code when it is negative, else kLastErrorIncomplete. Never 0 (which
// says "erased") and never positive (which says "book").
std::int32_t NotErasedResult(std::int32_t code);

// LastError of the runs behind the booked scans (bookedrun.h), beside -100:
// -103: the scanner does not begin with the booked scans (fewer records
//       than booked, or a booking's records convert to other bytes).
//       Nothing erased; a download's export file stays empty.
// -104: the guarded erase found new scans behind the booked ones. Nothing
//       erased.
// -105: the run is refused before it does anything: its booked file is
//       missing, unreadable or not made of blocks, /KENMERK is missing or
//       not valid, both runs are asked, or an option comes with /DELETE.
inline constexpr std::int32_t kLastErrorNotBooked = -103;
inline constexpr std::int32_t kLastErrorNewBehindBooked = -104;
inline constexpr std::int32_t kLastErrorRefused = -105;

// LastError of the delivery run (deliveryrun.h), beside -100, -102 and
// -105 (a refused /GELEVERD):
// -106: the delivery state file is damaged: nothing delivered, nothing
//       erased, until a person puts it right.
// -107: /GELEVERD names a number the state does not know (neither the
//       delivery waiting nor the one booked last, nor 0).
// -108: an erase of the booked scans was cut off and the scanner still
//       begins with them: scan cannot tell whether they are new scans of
//       the same articles. Nothing delivered or erased; the report names
//       the two answers (/NIETGEWIST, /WELGEWIST) and their code.
// -109: the booked scans could not be erased; they stay booked and the
//       next run erases them.
inline constexpr std::int32_t kLastErrorStateDamaged = -106;
inline constexpr std::int32_t kLastErrorUnknownDelivery = -107;
inline constexpr std::int32_t kLastErrorEraseDoubt = -108;
inline constexpr std::int32_t kLastErrorNotErased = -109;
