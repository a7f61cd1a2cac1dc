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
rem dit script het bestand na de boeking weg. De boeking gaat in een stap
rem (boek-bestand.cmd: eerst het voornemen BOEKING-DC.TXT, dan een kopie
rem onder een tijdelijke naam, dan de hernoeming); wordt het script
rem afgebroken, dan maakt de volgende start haar af: staat de boeking in het
rem archief, dan gaat het exportbestand weg (het is geboekt); anders blijft
rem het staan. Een exportbestand dat er bij de start nog staat, is dus niet
rem geboekt (records van een wedgelog of een boeking die werd afgebroken):
rem het script boekt het eerst, voordat wedgelog het leeg kan maken.
rem Twee keer tegelijk in dezelfde werkmap: de tweede doet niets (een slot,
rem wedgelog-boeken.lck, zoals in scan-boeken-1.3.cmd).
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
rem      ander programma houdt het vast): de volgende start haalt het weg
rem      (het voornemen zegt dat het geboekt is)
rem   4  boeken mislukt (archief niet te schrijven, schijf vol); het
rem      exportbestand blijft staan en wordt de volgende keer geboekt
rem   5  niet begonnen: wedgelog.exe of de werkmap ontbreekt, er loopt al een
rem      wedgelog-boeken.cmd in deze werkmap, of een afgebroken boeking kon
rem      niet worden afgemaakt
rem Een exportbestand dat bij de start nog niet geboekt was, wordt eerst
rem geboekt (met een regel); lukt dat niet, dan 3 of 4 en wedgelog start
rem niet.
rem Records die wedgelog bij het sluiten niet kon opslaan, meldt het zelf in
rem een venster ("Aantal niet opgeslagen regels"): lees die opnieuw uit.
rem
rem Mappen met bijzondere tekens in hun naam (& % ! ^ ( ) en spaties): zie
rem scan-boeken-1.3.cmd; dit script werkt net zo in de werkmap zelf.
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

set "VOORNEMEN=BOEKING-DC.TXT"
rem boek-bestand.cmd staat naast dit script.
set "BOEK_BESTAND=%~dp0boek-bestand.cmd"

if not exist "%WEDGELOG_EXE%" goto geen_wedgelog
if not exist "%WERKMAP%\" goto geen_werkmap
rem Vanaf hier is de werkmap de huidige map (setlocal zet de vorige terug
rem als het script eindigt).
pushd "%WERKMAP%"
rem Het slot (zie scan-boeken-1.3.cmd): een tweede start in deze werkmap voert
rem :onder_slot niet uit.
set "GESTART="
call :onder_slot 2>>"wedgelog-boeken.lck"
set "UITKOMST=%ERRORLEVEL%"
if not defined GESTART goto bezig
exit /b %UITKOMST%


:onder_slot
set "GESTART=1"
rem ---- 0. een afgebroken boeking afmaken of terugdraaien
if not exist "%VOORNEMEN%" goto oud_bestand
call "%BOEK_BESTAND%" /HERSTEL "%VOORNEMEN%"
if errorlevel 1 goto herstel_mislukt
if "%BOEK_STAND%"=="terug" goto herstel_terug
rem De boeking staat in het archief: het exportbestand is geboekt.
if exist "%EXPORT%" del /f /q "%EXPORT%" >nul 2>&1
if exist "%EXPORT%" goto niet_weggehaald
del /f /q "%VOORNEMEN%" >nul 2>&1
for %%B in ("%BOEKING%") do echo wedgelog-boeken: een afgebroken boeking is afgemaakt: %%~fB.
goto oud_bestand
:herstel_terug
del /f /q "%VOORNEMEN%" >nul 2>&1

:oud_bestand
rem ---- Een exportbestand dat er nog staat, is niet geboekt: eerst boeken.
if not exist "%EXPORT%" goto uitlezen
for %%F in ("%EXPORT%") do set "GROOTTE=%%~zF"
if "%GROOTTE%"=="0" del /f /q "%EXPORT%" >nul 2>&1
if not exist "%EXPORT%" goto uitlezen
call :boek
if errorlevel 1 exit /b %ERRORLEVEL%
for %%B in ("%BOEKING%") do echo wedgelog-boeken: een exportbestand dat nog niet geboekt was, is geboekt in %%~fB.

:uitlezen
rem ---- 1. uitlezen: wedgelog met het volledige pad van het exportbestand
for %%F in ("%EXPORT%") do start "" /wait "%WEDGELOG_EXE%" "%%~fF"

rem ---- 2. records binnengekomen? Dan boeken en het bestand weghalen.
if not exist "%EXPORT%" goto niets_ontvangen
for %%F in ("%EXPORT%") do set "GROOTTE=%%~zF"
if "%GROOTTE%"=="0" goto leeg_bestand
call :boek
if errorlevel 1 exit /b %ERRORLEVEL%
for %%B in ("%BOEKING%") do echo wedgelog-boeken: geboekt in %%~fB.
exit /b 0

:boek
rem Boekt het exportbestand en haalt het weg; daarna pas het voornemen.
call "%BOEK_BESTAND%" "%EXPORT%" "%ARCHIEF%" "%VOORNEMEN%"
if errorlevel 1 goto boeken_mislukt
del /f /q "%EXPORT%" >nul 2>&1
rem del meldt een bestand dat vastgehouden wordt niet met ERRORLEVEL.
if exist "%EXPORT%" goto niet_weggehaald
del /f /q "%VOORNEMEN%" >nul 2>&1
exit /b 0

:leeg_bestand
rem Een leeg bestand: wedgelog kon er niets in schrijven en meldde dat zelf.
del /f /q "%EXPORT%" >nul 2>&1
:niets_ontvangen
echo wedgelog-boeken: geen records ontvangen: niets geboekt.
exit /b 1

:niet_weggehaald
rem Het voornemen blijft: de volgende start haalt het bestand weg.
for %%B in ("%BOEKING%") do for %%E in ("%EXPORT%") do echo wedgelog-boeken: geboekt in %%~fB, maar %%~fE kon niet worden weggehaald (een ander programma houdt het vast?): de volgende start haalt het weg.
exit /b 3

:boeken_mislukt
for %%E in ("%EXPORT%") do for %%A in ("%ARCHIEF%") do echo wedgelog-boeken: boeken mislukt, %%~fE kon niet in %%~fA worden gezet (schijf vol, geen rechten?); het blijft staan en wordt de volgende keer geboekt.
exit /b 4

:herstel_mislukt
for %%V in ("%VOORNEMEN%") do echo wedgelog-boeken: een afgebroken boeking (%%~fV) kon niet worden afgemaakt of teruggedraaid: niets gedaan. Zorg dat het archief en de werkmap te schrijven zijn en start opnieuw.
exit /b 5

:geen_wedgelog
for %%F in ("%WEDGELOG_EXE%") do echo wedgelog-boeken: wedgelog.exe niet gevonden: %%~fF
exit /b 5

:geen_werkmap
for %%D in ("%WERKMAP%") do echo wedgelog-boeken: de werkmap %%~fD bestaat niet: niets gedaan.
exit /b 5

:bezig
for %%D in (.) do echo wedgelog-boeken: er loopt al een wedgelog-boeken.cmd in de werkmap %%~fD: deze start doet niets.
exit /b 5
