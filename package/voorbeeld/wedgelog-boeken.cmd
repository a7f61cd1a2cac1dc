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
rem   5  niet begonnen: wedgelog.exe ontbreekt, of er staat nog een
rem      exportbestand dat niet geboekt is
rem Records die wedgelog bij het sluiten niet kon opslaan, meldt het zelf in
rem een venster ("Aantal niet opgeslagen regels"): lees die opnieuw uit.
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
if not defined WERKMAP set "WERKMAP=%CD%"
for %%D in ("%WERKMAP%") do set "WERKMAP=%%~fD"
set "ARCHIEF=%~2"
if not defined ARCHIEF set "ARCHIEF=%WERKMAP%\archief"
for %%D in ("%ARCHIEF%") do set "ARCHIEF=%%~fD"
for %%F in ("%WEDGELOG_EXE%") do set "WEDGELOG_EXE=%%~fF"
pushd "%WERKMAP%"
for %%F in ("%EXPORT%") do set "EXPORTPAD=%%~fF"
popd

if not exist "%WEDGELOG_EXE%" goto geen_wedgelog
if exist "%EXPORTPAD%" goto oud_bestand

rem ---- 1. uitlezen: wedgelog met het volledige pad van het exportbestand
start "" /wait /d "%WERKMAP%" "%WEDGELOG_EXE%" "%EXPORTPAD%"

rem ---- 2. records binnengekomen? Dan boeken en het bestand weghalen.
if not exist "%EXPORTPAD%" goto niets_ontvangen
for %%F in ("%EXPORTPAD%") do set "GROOTTE=%%~zF"
if "%GROOTTE%"=="0" goto leeg_bestand
call "%~dp0boek-bestand.cmd" "%EXPORTPAD%" "%ARCHIEF%"
if errorlevel 1 goto boeken_mislukt
del /f /q "%EXPORTPAD%" >nul 2>&1
rem del meldt een bestand dat vastgehouden wordt niet met ERRORLEVEL.
if exist "%EXPORTPAD%" goto niet_weggehaald
echo wedgelog-boeken: geboekt in %BOEKING%.
exit /b 0

:leeg_bestand
rem Een leeg bestand: wedgelog kon er niets in schrijven en meldde dat zelf.
del /f /q "%EXPORTPAD%" >nul 2>&1
:niets_ontvangen
echo wedgelog-boeken: geen records ontvangen: niets geboekt.
exit /b 1

:niet_weggehaald
echo wedgelog-boeken: geboekt in %BOEKING%, maar %EXPORTPAD% kon niet worden weggehaald: haal het weg voordat dit script weer start.
exit /b 3

:boeken_mislukt
echo wedgelog-boeken: boeken mislukt, %EXPORTPAD% kon niet in %ARCHIEF% worden gekopieerd; het blijft staan.
exit /b 4

:geen_wedgelog
echo wedgelog-boeken: wedgelog.exe niet gevonden: %WEDGELOG_EXE%
exit /b 5

:oud_bestand
echo wedgelog-boeken: %EXPORTPAD% staat er nog en is niet geboekt: boek of verwijder het eerst.
exit /b 5
