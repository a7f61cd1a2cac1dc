@echo off
rem wedgelog-boeken.cmd - voorbeeld van de kant van uw toepassing voor
rem wedgelog.exe: de datacollector uitlezen en de records boeken.
rem
rem   1. start wedgelog.exe met het exportbestand als parameter en wacht tot
rem      het venster dicht is (de medewerker kiest op de datacollector menu 3);
rem   2. staan er records in het exportbestand, boek het dan (een kopie met de
rem      datum in de archiefmap, zie boek-bestand.cmd) en haal het daarna weg.
rem
rem wedgelog maakt het exportbestand pas leeg bij het eerste record van een
rem run: komt er niets binnen, dan blijft een oud bestand staan. Daarom haalt
rem dit script het bestand na de boeking weg, en begint het niet als er nog
rem een exportbestand staat: dat is dan nog niet geboekt, en het zou anders
rem een tweede keer geboekt worden.
rem
rem Gebruik:
rem   wedgelog-boeken.cmd [werkmap [archiefmap]]
rem     werkmap     de map van het exportbestand (standaard: de huidige map)
rem     archiefmap  waar de boekingen komen (standaard: <werkmap>\archief)
rem
rem Afsluitcode (ERRORLEVEL) voor uw toepassing; elke uitkomst staat ook in
rem een regel op het scherm (stdout):
rem   0  geboekt
rem   1  niets te boeken: er kwamen geen records binnen
rem   3  geboekt, maar het exportbestand kon niet worden weggehaald (een
rem      ander programma houdt het vast): haal het weg voordat dit script
rem      weer start
rem   4  boeken mislukt (archief niet te schrijven, schijf vol); het
rem      exportbestand blijft staan
rem   5  niet begonnen: wedgelog.exe of de werkmap ontbreekt, of er staat nog een
rem      exportbestand dat niet geboekt is
rem Records die wedgelog bij het sluiten niet kon opslaan, meldt het zelf in
rem een venster ("Aantal niet opgeslagen regels"): lees die opnieuw uit.
rem
rem Mappen met bijzondere tekens in hun naam (& % ! ^ ( ) en spaties): zie
rem scan-boeken.cmd; dit script werkt net zo in de werkmap zelf.
rem
rem Alleen opdrachten van cmd zelf; geen PowerShell.
setlocal EnableExtensions DisableDelayedExpansion

rem ---- Pas deze regels aan uw kassa aan ------------------------------------
rem wedgelog.exe: standaard die uit de map boven deze voorbeeldmap.
set "WEDGELOG_EXE=%~dp0..\wedgelog.exe"
rem Het exportbestand, ten opzichte van de werkmap.
set "EXPORT=DCdownload.txt"
rem --------------------------------------------------------------------------

set "WERKMAP=%~1"
if not defined WERKMAP set "WERKMAP=."
set "ARCHIEF=%~2"
rem Een opgegeven archiefmap geldt vanaf de huidige map; de standaard
rem archiefmap vanaf de werkmap, waar het script hieronder heen gaat.
if defined ARCHIEF for %%D in ("%ARCHIEF%") do set "ARCHIEF=%%~fD"
if not defined ARCHIEF set "ARCHIEF=archief"
for %%F in ("%WEDGELOG_EXE%") do set "WEDGELOG_EXE=%%~fF"

if not exist "%WEDGELOG_EXE%" goto geen_wedgelog
if not exist "%WERKMAP%\" goto geen_werkmap
rem Vanaf hier is de werkmap de huidige map (setlocal zet de vorige terug
rem als het script eindigt).
pushd "%WERKMAP%"
if exist "%EXPORT%" goto oud_bestand

rem ---- 1. uitlezen: wedgelog met het volledige pad van het exportbestand
for %%F in ("%EXPORT%") do start "" /wait "%WEDGELOG_EXE%" "%%~fF"

rem ---- 2. records binnengekomen? Dan boeken en het bestand weghalen.
if not exist "%EXPORT%" goto niets_ontvangen
for %%F in ("%EXPORT%") do set "GROOTTE=%%~zF"
if "%GROOTTE%"=="0" goto leeg_bestand
call "%~dp0boek-bestand.cmd" "%EXPORT%" "%ARCHIEF%"
if errorlevel 1 goto boeken_mislukt
del /f /q "%EXPORT%" >nul 2>&1
rem del meldt een bestand dat vastgehouden wordt niet met ERRORLEVEL.
if exist "%EXPORT%" goto niet_weggehaald
for %%B in ("%BOEKING%") do echo wedgelog-boeken: geboekt in %%~fB.
exit /b 0

:leeg_bestand
rem Een leeg bestand: wedgelog kon er niets in schrijven en meldde dat zelf.
del /f /q "%EXPORT%" >nul 2>&1
:niets_ontvangen
echo wedgelog-boeken: geen records ontvangen: niets geboekt.
exit /b 1

:niet_weggehaald
for %%B in ("%BOEKING%") do for %%E in ("%EXPORT%") do echo wedgelog-boeken: geboekt in %%~fB, maar %%~fE kon niet worden weggehaald: haal het weg voordat dit script weer start.
exit /b 3

:boeken_mislukt
for %%E in ("%EXPORT%") do for %%A in ("%ARCHIEF%") do echo wedgelog-boeken: boeken mislukt, %%~fE kon niet in %%~fA worden gekopieerd; het blijft staan.
exit /b 4

:geen_wedgelog
for %%F in ("%WEDGELOG_EXE%") do echo wedgelog-boeken: wedgelog.exe niet gevonden: %%~fF
exit /b 5

:geen_werkmap
for %%D in ("%WERKMAP%") do echo wedgelog-boeken: de werkmap %%~fD bestaat niet: niets gedaan.
exit /b 5

:oud_bestand
for %%E in ("%EXPORT%") do echo wedgelog-boeken: %%~fE staat er nog en is niet geboekt: boek of verwijder het eerst.
exit /b 5
