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
}  // namespace msg
