@echo off
rem scan-boeken.cmd - voorbeeld van de kant van uw toepassing voor scan.exe:
rem de scanner uitlezen, de download boeken en pas dan de scanner wissen.
rem
rem Het volgt het protocol uit LEESMIJ.txt (hoofdstuk 3):
rem   1. haal het exportbestand van de vorige keer weg; lukt dat niet, stop;
rem   2. start scan.exe in de werkmap en wacht tot het klaar is;
rem   3. lees LastError in [Scanner] van scan.ini;
rem   4. groter dan 0 EN het exportbestand bestaat: boek het (een kopie met
rem      de datum in de archiefmap, zie boek-bestand.cmd); anders: boek
rem      niets en wis niets;
rem   5. pas na de boeking: start scan.exe /DELETE en wacht;
rem   6. lees LastError opnieuw: alleen 0 betekent dat de scanner gewist is.
rem Stap 1 is er voor een scan.exe die nooit op gang kwam (meteen
rem afgebroken, of Windows kon hem niet starten): die schreef niets, dus in
rem scan.ini staat nog de LastError van een eerdere run. scan maakt het
rem exportbestand pas nadat het LastError op -100 heeft gezet; is er na de
rem run geen exportbestand, dan is LastError dus niet van deze run. Het
rem weghalen kost niets: wat nog niet geboekt was, staat nog in de scanner,
rem want die is dan niet gewist.
rem
rem Gebruik:
rem   scan-boeken.cmd [werkmap [archiefmap]]
rem   scan-boeken.cmd /WIS [werkmap [archiefmap]]
rem     werkmap     de map met scan.ini (standaard: de huidige map)
rem     archiefmap  waar de boekingen komen (standaard: <werkmap>\archief)
rem     /WIS        alleen wissen: maakt een boeking af waarna het wissen
rem                 mislukte (afsluitcode 3)
rem
rem Afsluitcode (ERRORLEVEL) voor uw toepassing; elke uitkomst staat ook in
rem een regel op het scherm (stdout):
rem   0  geboekt en de scanner is gewist (met /WIS: gewist)
rem   1  niets te boeken: geen barcodes (LastError 0); niets gewist
rem   2  download niet gelukt, niet compleet of niet op gang gekomen
rem      (LastError negatief of geen getal, of geen exportbestand): niets
rem      geboekt, niets gewist
rem   3  geboekt, maar de scanner is NIET gewist. Het bestand NOG-WISSEN.txt
rem      in de werkmap onthoudt dat: tot scan-boeken.cmd /WIS de scanner
rem      gewist heeft, leest dit script niet opnieuw uit (de scans zouden
rem      anders twee keer geboekt worden)
rem   4  boeken mislukt (archief niet te schrijven, schijf vol): niets gewist
rem   5  niet begonnen: scan.exe of scan.ini ontbreekt, een boeking wacht
rem      nog op het wissen (zie 3), /WIS terwijl er niets op wacht, of het
rem      oude exportbestand kon niet worden weggehaald (een ander programma
rem      houdt het vast)
rem
rem Kan scan LastError aan het begin niet in scan.ini zetten (bestand
rem alleen-lezen of vastgehouden door een ander programma), dan staat er een
rem waarde van een eerdere run. scan meldt dat altijd in een venster
rem ("LastError kon niet in het instellingen bestand worden gezet ... Deze
rem start doet niets") en maakt dan geen exportbestand en leest de scanner
rem niet uit: stap 4 boekt dus niets. Houd scan.ini schrijfbaar.
rem
rem Mappen met bijzondere tekens in hun naam (& % ! ^ ( ) en spaties): het
rem script werkt in de werkmap zelf (pushd) met namen ten opzichte van die
rem map, en toont een pad alleen via een for-variabele (%%~fW), die cmd pas
rem invult nadat het de regel gelezen heeft. Een pad in %VARIABELE% op een
rem echo-regel zou bij een & worden afgebroken, en call leest % en ^ in
rem zijn parameters nog een keer.
rem
rem Alleen opdrachten van cmd zelf; geen PowerShell.
setlocal EnableExtensions DisableDelayedExpansion

rem ---- Pas deze regels aan uw kassa aan ------------------------------------
rem scan.exe: standaard die uit de map boven deze voorbeeldmap.
set "SCAN_EXE=%~dp0..\scan.exe"
rem Het exportbestand (parameter 1 van scan.exe), ten opzichte van de werkmap.
set "EXPORT=DOWNLOAD.TXT"
rem --------------------------------------------------------------------------

set "MODUS=boeken"
if /i not "%~1"=="/WIS" goto parameters
set "MODUS=wissen"
shift
:parameters
set "WERKMAP=%~1"
if not defined WERKMAP set "WERKMAP=."
set "ARCHIEF=%~2"
rem Een opgegeven archiefmap geldt vanaf de huidige map; de standaard
rem archiefmap vanaf de werkmap, waar het script hieronder heen gaat.
if defined ARCHIEF for %%D in ("%ARCHIEF%") do set "ARCHIEF=%%~fD"
if not defined ARCHIEF set "ARCHIEF=archief"
for %%F in ("%SCAN_EXE%") do set "SCAN_EXE=%%~fF"
set "NOG_WISSEN=NOG-WISSEN.txt"

if not exist "%SCAN_EXE%" goto geen_scan
if not exist "%WERKMAP%\scan.ini" goto geen_ini
rem Vanaf hier is de werkmap de huidige map (setlocal zet de vorige terug
rem als het script eindigt).
pushd "%WERKMAP%"
if "%MODUS%"=="wissen" goto wissen
if exist "%NOG_WISSEN%" goto wacht_op_wissen

rem ---- 1. het exportbestand van de vorige keer weghalen
if exist "%EXPORT%" del /f /q "%EXPORT%" >nul 2>&1
rem del meldt een bestand dat vastgehouden wordt niet met ERRORLEVEL.
if exist "%EXPORT%" goto oud_export

rem ---- 2. uitlezen: start scan.exe in de werkmap en wacht tot het klaar is
start "" /wait "%SCAN_EXE%" "%EXPORT%"

rem ---- 3. LastError lezen
call :lees_lasterror
if "%SOORT%"=="nul" goto niets_gelezen
if "%SOORT%"=="onleesbaar" goto onleesbaar
if "%LASTERROR%"=="-100" goto niet_compleet
if "%SOORT%"=="negatief" goto leesfout
rem Positief, maar geen exportbestand: deze scan.exe schreef niets, dus
rem LastError is van een eerdere run.
if not exist "%EXPORT%" goto niet_gestart

rem ---- 4. positief en het exportbestand bestaat: het is compleet; boek het
set "GELEZEN=%LASTERROR%"
call "%~dp0boek-bestand.cmd" "%EXPORT%" "%ARCHIEF%"
if errorlevel 1 goto boeken_mislukt
rem Onthoud dat er geboekt is en nog gewist moet worden, voordat het wissen
rem begint: ook als dit script nu wordt afgebroken, leest de volgende keer
rem niemand dezelfde scans nog eens uit.
for %%B in ("%BOEKING%") do > "%NOG_WISSEN%" echo Geboekt in %%~fB; de scanner is nog niet gewist. Start scan-boeken.cmd /WIS.
for %%B in ("%BOEKING%") do echo scan-boeken: %GELEZEN% barcodes geboekt in %%~fB.

rem ---- 5. pas nu wissen, en 6. controleren dat LastError 0 is
:wissen
if not exist "%NOG_WISSEN%" goto niets_te_wissen
start "" /wait "%SCAN_EXE%" /DELETE
call :lees_lasterror
if not "%SOORT%"=="nul" goto wissen_mislukt
del /f /q "%NOG_WISSEN%" >nul 2>&1
echo scan-boeken: de scanner is gewist.
exit /b 0


rem ---- de uitkomsten waarbij niets (meer) gebeurt, elk in een regel
:niets_gelezen
echo scan-boeken: geen barcodes gelezen (LastError 0): niets geboekt, niets gewist.
exit /b 1

:onleesbaar
for %%I in (scan.ini) do echo scan-boeken: LastError in %%~fI ontbreekt of is geen getal: niets geboekt, scanner niet gewist.
exit /b 2

:niet_compleet
echo scan-boeken: de download is niet afgemaakt of het exportbestand is niet compleet (LastError -100): niets geboekt, scanner niet gewist; los de oorzaak op en lees opnieuw.
exit /b 2

:leesfout
echo scan-boeken: de scanner kon niet worden uitgelezen (LastError %LASTERROR%): niets geboekt, scanner niet gewist.
exit /b 2

:niet_gestart
for %%E in ("%EXPORT%") do echo scan-boeken: scan.exe is niet op gang gekomen (%%~fE is er niet), dus LastError %LASTERROR% is van een eerdere run: niets geboekt, scanner niet gewist; lees opnieuw.
exit /b 2

:boeken_mislukt
for %%E in ("%EXPORT%") do for %%A in ("%ARCHIEF%") do echo scan-boeken: boeken mislukt, %%~fE kon niet in %%~fA worden gekopieerd: scanner niet gewist.
exit /b 4

:wissen_mislukt
if "%SOORT%"=="onleesbaar" set "LASTERROR=geen getal"
echo scan-boeken: de scanner is NIET gewist (LastError %LASTERROR%); de download is wel geboekt. Start scan-boeken.cmd /WIS voordat u opnieuw uitleest.
exit /b 3

:geen_scan
for %%F in ("%SCAN_EXE%") do echo scan-boeken: scan.exe niet gevonden: %%~fF
exit /b 5

:geen_ini
for %%D in ("%WERKMAP%") do echo scan-boeken: geen scan.ini in de werkmap %%~fD: niets gedaan.
exit /b 5

:wacht_op_wissen
for %%N in ("%NOG_WISSEN%") do echo scan-boeken: een eerdere boeking wacht nog op het wissen van de scanner (%%~fN): start eerst scan-boeken.cmd /WIS.
exit /b 5

:niets_te_wissen
echo scan-boeken: er wacht geen boeking op het wissen: /WIS wist niets.
exit /b 5

:oud_export
for %%E in ("%EXPORT%") do echo scan-boeken: het exportbestand van de vorige keer, %%~fE, kon niet worden weggehaald (een ander programma houdt het vast?): scan.exe niet gestart, niets geboekt, niets gewist.
exit /b 5


:lees_lasterror
rem LASTERROR wordt de waarde van LastError in de sectie [Scanner] van
rem scan.ini in de werkmap (de eerste, zoals Windows die ook leest), en
rem SOORT zegt wat die waarde is: positief, nul, negatief of onleesbaar
rem (ontbreekt, of is geen geheel getal zoals scan het schrijft).
set "LASTERROR="
set "LE_SECTIE="
set "LE_GEVONDEN="
for /f "usebackq tokens=1,* delims==" %%a in ("scan.ini") do (
  set "LE_SLEUTEL=%%a"
  set "LE_WAARDE=%%b"
  call :lees_regel
)
goto soort

:lees_regel
if defined LE_GEVONDEN goto :eof
rem Aanhalingstekens worden _, zodat geen waarde de vergelijkingen breekt.
set "LE_SLEUTEL=%LE_SLEUTEL:"=_%"
if "%LE_SLEUTEL:~0,1%"=="[" goto lees_sectie
if not defined LE_SECTIE goto :eof
if /i not "%LE_SLEUTEL%"=="LastError" goto :eof
set "LE_GEVONDEN=1"
if defined LE_WAARDE set "LASTERROR=%LE_WAARDE:"=_%"
goto :eof
:lees_sectie
set "LE_SECTIE="
if /i "%LE_SLEUTEL%"=="[Scanner]" set "LE_SECTIE=1"
goto :eof

:soort
set "SOORT=onleesbaar"
if not defined LASTERROR goto :eof
set "LE_GETAL=%LASTERROR%"
set "LE_MIN="
if "%LE_GETAL:~0,1%"=="-" set "LE_MIN=1"
if defined LE_MIN set "LE_GETAL=%LE_GETAL:~1%"
if not defined LE_GETAL goto :eof
rem Alleen cijfers (eol=0: een waarde die met 0 begint, komt hieronder aan bod).
set "LE_REST="
for /f "eol=0 delims=0123456789" %%x in ("%LE_GETAL%") do set "LE_REST=%%x"
if defined LE_REST goto :eof
if "%LE_GETAL%"=="0" goto soort_nul
rem Een 0 vooraan (007) schrijft scan nooit.
if "%LE_GETAL:~0,1%"=="0" goto :eof
set "SOORT=positief"
if defined LE_MIN set "SOORT=negatief"
goto :eof
:soort_nul
if not defined LE_MIN set "SOORT=nul"
goto :eof
