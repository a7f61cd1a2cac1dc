// scan's texts: its messages, the captions of its boxes and the prompts of
// its progress window. Texts that carry numbers or names are composed by
// the code that reports them, from the pieces below.
#pragma once

namespace msg {
inline constexpr const char* kScanCaption = "1-knop scanner";
inline constexpr const char* kNoSettingsFile = "Instellingen bestand (scan.ini) bestaat niet!";
inline constexpr const char* kWrongDevice = "Er is geen juiste scannercode ingegeven. Bel Dresmo Software!";
// The init message's first part is the model's, from its row of the model
// table (scannermodels.h), up to "(op Com"; then the port, then this.
inline constexpr const char* kInitErrorEnd = ")?";
inline constexpr const char* kNoBarcodes = "Geen barcodes in de scanner.";
inline constexpr const char* kCommunicationsError = "Communications error";
inline constexpr const char* kInvalidCommand = "Invalid command";
inline constexpr const char* kCommandLrcError = "Command lrc error";
inline constexpr const char* kReceivedCharacterError = "Received character error";
inline constexpr const char* kGeneralError = "General error";
inline constexpr const char* kResetFailed = "Seriele poort kon niet worden gereset.";
inline constexpr const char* kExportNotCreated = "Export bestand kon niet worden aangemaakt. Fout: ";
inline constexpr const char* kExportNotOpened = "Export bestand kon niet worden geopend. Fout: ";
inline constexpr const char* kExportNotSaved = "Export bestand kon niet worden opgeslagen. Fout: ";
inline constexpr const char* kBarcodeNotAdded = "Barcode kon niet worden toegevoegd! Fout: ";
// "Barcode 3 van 6 kon niet worden gelezen. Fout: 0": a record the driver did not deliver.
inline constexpr const char* kBarcodeNotRead = "Barcode ";
inline constexpr const char* kBarcodeNotReadOf = " van ";
inline constexpr const char* kBarcodeNotReadEnd = " kon niet worden gelezen. Fout: ";
inline constexpr const char* kFirstIsQuantity = "De eerste barcode is een aantal. Dit aantal wordt genegeerd.";
inline constexpr const char* kQuantityCapped =
    "Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 stuks gezet.|Barcode "
    "artikel: ";
inline constexpr const char* kQuantityCappedAantal = " aantal: ";
// A read error without a text of its own: "Scanner kon niet worden uitgelezen. Fout: -3".
inline constexpr const char* kReadFailed = "Scanner kon niet worden uitgelezen. Fout: ";
// The delete run's erase failed: "Scanner kon niet worden gewist. Fout: -1".
inline constexpr const char* kClearFailed = "Scanner kon niet worden gewist. Fout: ";
// Lines the export file refused after the first one (which has its own
// report): "Nog 304 regels konden niet aan het export bestand worden
// toegevoegd. Fout: 112".
inline constexpr const char* kMoreLinesNotAdded = "Nog ";
inline constexpr const char* kMoreLinesNotAddedEnd = " regels konden niet aan het export bestand worden toegevoegd. Fout: ";
// LastError could not be written: "LastError kon niet in het instellingen
// bestand worden gezet. Fout: 32 (Sharing Violation)|Bestand: C:\Kassa\scan.INI",
// then what the run did, then the warning not to erase the scanner.
inline constexpr const char* kLastErrorNotWritten = "LastError kon niet in het instellingen bestand worden gezet. Fout: ";
inline constexpr const char* kLastErrorFile = "|Bestand: ";
inline constexpr const char* kBarcodesRead = "|Gelezen barcodes: ";
inline constexpr const char* kExportComplete = ". Het export bestand is compleet.";
inline constexpr const char* kExportIncomplete = ". Het export bestand is NIET compleet.";
inline constexpr const char* kNothingRead = "|Er zijn geen barcodes gelezen. Resultaat: ";
inline constexpr const char* kScannerErased = "|De scanner is gewist.";
inline constexpr const char* kScannerNotErased = "|De scanner is NIET gewist. Resultaat: ";
inline constexpr const char* kDoNotErase = "|Wis de scanner niet voordat het export bestand is gecontroleerd.";
// After the settings file's path in that box, when scan.IN~ (the copy each
// write goes through) is what refused the write and could not be removed:
// "|Dit staat in de weg (verwijder het): C:\Kassa\scan.IN~".
inline constexpr const char* kInTheWay = "|Dit staat in de weg (verwijder het): ";
// What a run did that stopped before anything, because the settings file's
// full path cannot be used (260 characters or more): "LastError kon niet in
// het instellingen bestand worden gezet. Fout: 45 (Invalid Filename)|Bestand:
// C:\...\scan.INI|Deze start doet niets: de scanner is niet uitgelezen en
// niet gewist.|Wis de scanner niet ..."
inline constexpr const char* kNothingDone = "|Deze start doet niets: de scanner is niet uitgelezen en niet gewist.";
// A second scan started in a folder where one runs: "Scan is al bezig in
// deze map: C:\Kassa|Deze start doet niets. Wacht tot de lopende scan klaar is."
inline constexpr const char* kAlreadyRunning = "Scan is al bezig in deze map: ";
inline constexpr const char* kAlreadyRunningEnd = "|Deze start doet niets. Wacht tot de lopende scan klaar is.";
// A scan started on an export file that a scan of another working folder
// writes: "Export bestand wordt al door een andere scan gebruikt:
// C:\Kassa\DOWNLOAD.TXT|Deze start doet niets. Wacht tot de lopende scan
// klaar is."
inline constexpr const char* kExportInUse = "Export bestand wordt al door een andere scan gebruikt: ";

// The configured model's driver library cannot be used (LastError -100, no
// export file touched). Each names the library and the folder it was
// looked for in, the folder of scan.exe:
// "Het stuurprogramma CSP2.dll is niet gevonden in de map van scan.exe: C:\Kassa|Zet CSP2.dll in deze map."
inline constexpr const char* kDriverLibrary = "Het stuurprogramma ";
inline constexpr const char* kDriverNotFound = " is niet gevonden in de map van scan.exe: ";
inline constexpr const char* kDriverNotFoundPut = "|Zet ";
inline constexpr const char* kDriverNotFoundEnd = " in deze map.";
// "Het stuurprogramma CSP2.dll in de map C:\Kassa is 32-bit, deze scan.exe is 64-bit.|Gebruik de 32-bit scan.exe."
inline constexpr const char* kDriverInFolder = " in de map ";
inline constexpr const char* kDriverIs = " is ";
inline constexpr const char* kDriverThisScan = "-bit, deze scan.exe is ";
inline constexpr const char* kDriverUse = "-bit.|Gebruik de ";
inline constexpr const char* kDriverUseEnd = "-bit scan.exe.";
// "In het stuurprogramma CSP2.dll in de map C:\Kassa ontbreekt de functie csp2GetPacket."
inline constexpr const char* kDriverFunctionIn = "In het stuurprogramma ";
inline constexpr const char* kDriverFunctionMissing = " ontbreekt de functie ";
inline constexpr const char* kDriverFunctionEnd = ".";
// "Het stuurprogramma CSP2.dll in de map C:\Kassa kon niet worden geladen. Fout: 5 (Toegang geweigerd.)"
inline constexpr const char* kDriverNotLoaded = " kon niet worden geladen. Fout: ";

// The runs behind the booked scans (/NAGEBOEKT, /WISGEBOEKT with /KENMERK).
// A run refused before it does anything (LastError -105): the reason, then
// kNothingDone.
inline constexpr const char* kOptionsTogether = "/NAGEBOEKT en /WISGEBOEKT kunnen niet samen worden gegeven.";
inline constexpr const char* kOptionWithDelete =
    "/DELETE kan niet samen met /NAGEBOEKT, /WISGEBOEKT of /KENMERK worden gegeven.";
// "/KENMERK is meer dan eens gegeven."
inline constexpr const char* kOptionTwice = " is meer dan eens gegeven.";
inline constexpr const char* kKenmerkWithoutRun = "/KENMERK hoort bij /NAGEBOEKT of /WISGEBOEKT.";
inline constexpr const char* kKenmerkMissing = "/KENMERK ontbreekt.";
// "/KENMERK moet 1 tot 32 letters of cijfers zijn: a-b"
inline constexpr const char* kKenmerkInvalid = "/KENMERK moet 1 tot 32 letters of cijfers zijn: ";
// "/NAGEBOEKT noemt geen geboekt bestand."
inline constexpr const char* kNoBookedFileNamed = " noemt geen geboekt bestand.";
// "Het geboekte bestand kon niet worden gelezen: C:\Kassa\GEBOEKT.TXT. Fout: 2 (File Not Found)"
inline constexpr const char* kBookedFileNotRead = "Het geboekte bestand kon niet worden gelezen: ";
inline constexpr const char* kBookedFileNotReadCode = ". Fout: ";
// "Het geboekte bestand is niet in orde: C:\Kassa\GEBOEKT.TXT|Blok 2 (vanaf byte 37): ..."
inline constexpr const char* kBookedFileMalformed = "Het geboekte bestand is niet in orde: ";
inline constexpr const char* kBookedBlock = "|Blok ";
inline constexpr const char* kBookedBlockAt = " (vanaf byte ";
inline constexpr const char* kBookedBadHeader = "): de kop is niet \"#GEBOEKT <aantal> <bytes>\" met CR LF.";
inline constexpr const char* kBookedShort = "): het bestand houdt minder bytes dan de kop noemt.";
inline constexpr const char* kBookedTooLarge = "|Het bestand is groter dan 64 MB.";
// "Het geboekte bestand is het export bestand: C:\Kassa\DOWNLOAD.TXT"
inline constexpr const char* kBookedIsExport = "Het geboekte bestand is het export bestand: ";
// Kenmerk or Records refused by scan.ini: as the LastError box, with the key's name.
inline constexpr const char* kSettingNotWritten = " kon niet in het instellingen bestand worden gezet. Fout: ";
// The scanner does not begin with the booked scans (LastError -103).
// "De scanner houdt minder barcodes dan er geboekt zijn: geboekt 12, in de scanner 5.|..."
inline constexpr const char* kFewerThanBooked = "De scanner houdt minder barcodes dan er geboekt zijn: geboekt ";
inline constexpr const char* kInScanner = ", in de scanner ";
// "De barcodes in de scanner zijn niet de geboekte: blok 2 van het geboekte bestand komt niet overeen.|..."
inline constexpr const char* kNotTheBooked = "De barcodes in de scanner zijn niet de geboekte: blok ";
inline constexpr const char* kNotTheBookedEnd = " van het geboekte bestand komt niet overeen";
inline constexpr const char* kNothingErasedOrBooked =
    ".|Er is niets gewist en niets geboekt. Staat er een andere scanner in de houder, of is de scanner toch "
    "gewist?";
// A quantity at the start of the new scans belongs to the last booked
// article: "De eerste nieuwe barcode is een aantal bij het al geboekte
// artikel 8711234567890 (geboekt aantal: 12). Met de nieuwe cijfers zou
// het aantal 123 zijn.|Dit aantal wordt niet geboekt: pas de boeking zo
// nodig met de hand aan."
inline constexpr const char* kQuantityAfterBooked =
    "De eerste nieuwe barcode is een aantal bij het al geboekte artikel ";
inline constexpr const char* kBookedQuantity = " (geboekt aantal: ";
inline constexpr const char* kWouldBeQuantity = "). Met de nieuwe cijfers zou het aantal ";
inline constexpr const char* kWouldBeQuantityEnd =
    " zijn.|Dit aantal wordt niet geboekt: pas de boeking zo nodig met de hand aan.";
inline constexpr const char* kNoQuantity = "geen";

// The delivery run (/GELEVERD, deliveryrun.h). Refused before it does
// anything (LastError -105): the reason, then kNothingDone.
// "/GELEVERD moet 1 tot 32 letters of cijfers zijn: 12-3"
inline constexpr const char* kTokenInvalid = " moet 1 tot 32 letters of cijfers zijn: ";
// "/NIETGEWIST hoort bij /GELEVERD."
inline constexpr const char* kAnswerWithoutDelivered = " hoort bij /GELEVERD.";
inline constexpr const char* kDeliveredWithDelete = "/DELETE kan niet samen met /GELEVERD worden gegeven.";
inline constexpr const char* kDeliveredWithBooked =
    "/GELEVERD kan niet samen met /NAGEBOEKT, /WISGEBOEKT of /KENMERK worden gegeven.";
inline constexpr const char* kAnswersTogether = "/NIETGEWIST en /WELGEWIST kunnen niet samen worden gegeven.";
inline constexpr const char* kTakeOverOnlyAtFirst =
    "/OVERNEMEN hoort bij de eerste levering: /GELEVERD:0, zonder /NIETGEWIST of /WELGEWIST.";
// The takeover of a 1.3 booked file (-105 when refused):
// "/OVERNEMEN: deze map levert al met /GELEVERD (C:\Kassa\Scan_levering.txt)."
inline constexpr const char* kAlreadyDelivering = "/OVERNEMEN: deze map levert al met /GELEVERD (";
// "/OVERNEMEN: een ronde van 1.3 is nog bezig (C:\Kassa\BOEKING.TXT). Maak
// haar eerst af met scan-boeken-1.3.cmd."
inline constexpr const char* kRoundOfOldBusy = "/OVERNEMEN: een ronde van 1.3 is nog bezig (";
inline constexpr const char* kRoundOfOldBusyEnd = "). Maak haar eerst af met scan-boeken-1.3.cmd.";
// After the takeover, the booked file is renamed: "Het geboekte bestand
// C:\Kassa\GEBOEKT.TXT kon niet worden hernoemd naar
// GEBOEKT.TXT.overgenomen. Fout: 5|scan gebruikt het niet meer."
inline constexpr const char* kTakenOverNotRenamed = "Het geboekte bestand ";
inline constexpr const char* kTakenOverNotRenamedTo = " kon niet worden hernoemd naar ";
inline constexpr const char* kTakenOverNotRenamedEnd = "|scan gebruikt het niet meer.";
// The runs behind the booked scans once this folder delivers with
// /GELEVERD: "/NAGEBOEKT en /WISGEBOEKT gelden niet meer in deze map: hij
// levert met /GELEVERD (C:\Kassa\Scan_levering.txt)."
inline constexpr const char* kBookedAfterDelivery =
    "/NAGEBOEKT en /WISGEBOEKT gelden niet meer in deze map: hij levert met /GELEVERD (";
inline constexpr const char* kBookedAfterDeliveryEnd = ").";
// The delivery state (LastError -106 when damaged, -100 when not read or
// not saved). "Het leveringsbestand is beschadigd: C:\Kassa\Scan_levering.txt|..."
inline constexpr const char* kStateDamaged = "Het leveringsbestand is beschadigd: ";
inline constexpr const char* kStateDamagedEnd =
    "|Er is niets geleverd en niets gewist. Zet het bestand terug zoals scan het schreef; verwijder het niet: "
    "geboekte scans zouden dan opnieuw worden geleverd.";
inline constexpr const char* kStateNotRead = "Het leveringsbestand kon niet worden gelezen: ";
inline constexpr const char* kStateNotWritten = "Het leveringsbestand kon niet worden opgeslagen: ";
inline constexpr const char* kStateCode = ". Fout: ";
// A number the state does not know (LastError -107): "Levering ABC12 is
// onbekend in C:\Kassa\Scan_levering.txt (laatst geboekt: KQ3R7TXA4, open:
// KQ3R7TXA5).|Er is niets geleverd en niets gewist. ..."
inline constexpr const char* kUnknownDelivery = "Levering ";
inline constexpr const char* kUnknownDeliveryIn = " is onbekend in ";
inline constexpr const char* kUnknownLastBooked = " (laatst geboekt: ";
inline constexpr const char* kUnknownOpen = ", open: ";
inline constexpr const char* kUnknownNone = "geen";
inline constexpr const char* kUnknownDeliveryEnd =
    ").|Er is niets geleverd en niets gewist. Geeft de kassa het nummer van een andere map door, of is het "
    "leveringsbestand vervangen?";
// A failed erase of the booked scans (LastError -109), after
// "Scanner kon niet worden gewist. Fout: -1".
inline constexpr const char* kBookedStayBooked =
    "|De geboekte scans staan nog in de scanner en blijven geboekt; de volgende start wist ze.";
// The one case scan cannot decide (LastError -108), at most 255
// characters (a line of Scan_error.txt) for up to 99999 scans, each answer
// on a line of its own: "Is de scanner gewist? Het wissen van geboekte
// scans (3) is onderbroken; de scanner begint nog met die scans. Niets
// geleverd of gewist.|Niet gewist? Start met /NIETGEWIST:3X1A2B3C4D
// erbij.|Opnieuw gescand? Met /WELGEWIST:3X1A2B3C4D."
inline constexpr const char* kEraseDoubt = "Is de scanner gewist? Het wissen van geboekte scans (";
inline constexpr const char* kEraseDoubtScans =
    ") is onderbroken; de scanner begint nog met die scans. Niets geleverd of gewist.|Niet gewist? Start met "
    "/NIETGEWIST:";
inline constexpr const char* kEraseDoubtErased = " erbij.|Opnieuw gescand? Met /WELGEWIST:";
inline constexpr const char* kEraseDoubtEnd = ".";

// The prompt of the progress window, before each phase's work and during
// the port probe ("Checking COM-port: 16" down to 1).
inline constexpr const char* kPhase1 = "Bezig met fase 1 van 4";
inline constexpr const char* kPhase2 = "Bezig met fase 2 van 4";
inline constexpr const char* kPhase3 = "Bezig met fase 3 van 4";
inline constexpr const char* kPhase4 = "Bezig met fase 4 van 4";
inline constexpr const char* kDone = "Gereed";
inline constexpr const char* kCheckingPort = "Checking COM-port: ";
}  // namespace msg
