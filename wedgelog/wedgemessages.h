// wedgelog's texts: the caption of its box and the pieces of its messages
// about the export file, which the code that reports composes with the
// file's name and the error code.
#pragma once

namespace msg {
inline constexpr const char* kWedgeCaption = "Uitlezen DC";
inline constexpr const char* kCannotOpenFile = "Kan bestand: ";
inline constexpr const char* kNotOpened = " Niet openen!|Fout (";
inline constexpr const char* kNotSaved = " Niet opslaan!|Fout (";
inline constexpr const char* kErrorCodeEnd = "): ";
inline constexpr const char* kRecordsNotSaved = "|Aantal niet opgeslagen regels: ";
// After "Kan bestand: <name> Niet openen!|Fout (45): Invalid Filename" for
// an export file name that does not fit, refused at the start.
inline constexpr const char* kNameTooLong = "|De naam is langer dan 255 tekens. Er is niets geschreven.";
// In the window's place of its instructions, in red, from the moment keys
// of the collector may have gone elsewhere until the window closes.
inline constexpr const char* kInterruptedInWindow =
    "Let op! Toetsen zijn naar een ander venster gegaan.|Er kunnen regels ontbreken: verstuur de gegevens opnieuw.";
// The box at the end after interruptions: the number of times, then the
// articles known not to be written (more may be missing), then what to do.
inline constexpr const char* kInterruptedTimes = "Het uitlezen is onderbroken: toetsen zijn naar een ander venster gegaan (";
inline constexpr const char* kInterruptedTimesEnd = " keer).|Er kunnen regels ontbreken. Aantal niet opgeslagen regels: ";
inline constexpr const char* kInterruptedSendAgain = " of meer.|Verstuur de gegevens opnieuw vanaf de DataCollector.";
}  // namespace msg
