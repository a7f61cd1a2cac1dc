@echo off
rem scan-boeken.cmd - voorbeeld van de kant van uw toepassing voor scan.exe
rem (vanaf 1.4.0): het leveringscontract van LEESMIJ.txt, hoofdstuk 3,
rem regel voor regel. scan.exe houdt zelf bij wat geboekt is; dit script
rem geeft alleen het nummer terug van de laatste levering die het boekte.
rem
rem   1  mijn := het nummer van de laatste geboekte levering ("0" de eerste keer)
rem   2  herhaal hoogstens 20 keer:
rem   3    start scan.exe DOWNLOAD.TXT /GELEVERD:<mijn> in de werkmap en wacht
rem   4    lees LastError, Levering en Meldingen in [Scanner] van scan.ini
rem   5    Meldingen groter dan 0: laat Scan_error.txt aan een mens zien
rem   6    LastError = 0: stop - de scanner is leeg en alles is geboekt
rem   7    LastError kleiner dan 0: stop - nu niets in te lezen, later opnieuw
rem   8    Levering ontbreekt of is gelijk aan mijn: alarm; stop
rem   9    in EEN stap: boek DOWNLOAD.TXT en mijn := Levering
rem  10  alarm: de scanner blijft vollopen
rem
rem De "database" van dit voorbeeld is de archiefmap: elke boeking is een
rem bestand <volgnummer>-<levering>.txt met de regels van de levering. Het
rem komt er in een stap (een kopie onder een tijdelijke naam, dan een move),
rem dus de regels en het nummer staan er samen of geen van beide. "mijn"
rem is het nummer in de naam van de laatste boeking.
rem
rem Gebruik:
rem   scan-boeken.cmd [werkmap [archiefmap]]
rem     werkmap     de map met scan.ini (standaard: de huidige map)
rem     archiefmap  waar de boekingen komen (standaard: <werkmap>\archief);
rem                 gebruik steeds dezelfde
rem
rem Afsluitcode (ERRORLEVEL); elke uitkomst staat ook in een regel op het
rem scherm:
rem   0  de scanner is leeg en alles is geboekt (regel 6)
rem   2  nu niets in te lezen (regel 7): LastError staat in de regel; start
rem      later opnieuw. -108 vraagt een mens (zie Scan_error.txt)
rem   3  alarm: scan.exe te oud of niet gestart (regel 8)
rem   4  alarm: de scanner blijft vollopen (regel 10); start later opnieuw
rem   5  niet begonnen: scan.exe of scan.ini ontbreekt, of er loopt al een
rem      scan-boeken.cmd in deze werkmap
rem   6  boeken mislukt (archief niet te schrijven, schijf vol): niets
rem      geboekt; de volgende start levert hetzelfde opnieuw
rem
rem Mappen met & %% ! ^ ( ) en spaties in hun naam: een pad staat alleen
rem tussen aanhalingstekens of in een for-variabele op een echo-regel.
rem
rem Alleen opdrachten van cmd zelf; geen PowerShell.
setlocal EnableExtensions DisableDelayedExpansion

rem ---- Pas deze regels aan uw kassa aan ------------------------------------
rem scan.exe: standaard die uit de map boven deze voorbeeldmap.
set "SCAN_EXE=%~dp0..\scan.exe"
rem --------------------------------------------------------------------------

set "WERKMAP=%~1"
if not defined WERKMAP set "WERKMAP=."
set "ARCHIEF=%~2"
if defined ARCHIEF for %%D in ("%ARCHIEF%") do set "ARCHIEF=%%~fD"
if not defined ARCHIEF set "ARCHIEF=archief"
for %%F in ("%SCAN_EXE%") do set "SCAN_EXE=%%~fF"
if not exist "%SCAN_EXE%" goto geen_scan
if not exist "%WERKMAP%\scan.ini" goto geen_ini
pushd "%WERKMAP%"
if not exist "%ARCHIEF%\" mkdir "%ARCHIEF%" 2>nul

rem Het slot: cmd houdt het bestand waar het naar omleidt open tot de
rem opdracht klaar is; een tweede script in deze werkmap kan het niet
rem openen en voert :onder_slot niet uit.
set "GESTART="
call :onder_slot 2>>"scan-boeken.lck"
set "UITKOMST=%ERRORLEVEL%"
if not defined GESTART goto bezig
exit /b %UITKOMST%


:onder_slot
set "GESTART=1"
rem ---- 1. mijn: het nummer van de laatste boeking
set "MIJN=0"
set "VOLGNUMMER=0"
for /f "delims=" %%B in ('dir /b /o:n "%ARCHIEF%\????????-*.txt" 2^>nul') do set "LAATSTE=%%~nB"
if defined LAATSTE set "MIJN=%LAATSTE:~9%"
if defined LAATSTE set /a "VOLGNUMMER=1%LAATSTE:~0,8% - 100000000"
set /a RONDE=0

rem ---- 2. hoogstens 20 keer
:ronde
set /a RONDE+=1
if %RONDE% GTR 20 goto blijft_vollopen

rem ---- 3. scan.exe, en wachten tot het klaar is
start "" /wait "%SCAN_EXE%" DOWNLOAD.TXT /GELEVERD:%MIJN%

rem ---- 4. LastError, Levering, Meldingen
call :lees_ini

rem ---- 5. meldingen voor een mens
if not "%MELDINGEN%"=="0" if defined MELDINGEN call :meldingen

rem ---- 6., 7. en 8.
if "%LASTERROR%"=="0" goto leeg
if not defined LASTERROR goto niets_nu
if "%LASTERROR:~0,1%"=="-" goto niets_nu
rem Alleen cijfers: een LastError die geen getal is, telt als niets nu.
for /f "delims=0123456789" %%x in ("%LASTERROR%") do goto niets_nu
if not defined LEVERING goto te_oud
if "%LEVERING%"=="%MIJN%" goto te_oud

rem ---- 9. in een stap: de regels en het nummer samen
set /a VOLGNUMMER+=1
set "NAAM=0000000%VOLGNUMMER%"
set "NAAM=%NAAM:~-8%-%LEVERING%.txt"
rem De kopie onder een tijdelijke naam, gecontroleerd op zijn grootte (een
rem schijf die volloopt), dan de move: die is de boeking.
if exist "%ARCHIEF%\boeking.tm~" del /f /q "%ARCHIEF%\boeking.tm~" >nul 2>&1
if exist "%ARCHIEF%\boeking.tm~" goto boeken_mislukt
copy /b DOWNLOAD.TXT "%ARCHIEF%\boeking.tm~" >nul 2>&1
if errorlevel 1 goto boeken_mislukt
for %%F in (DOWNLOAD.TXT) do set "GROOTTE=%%~zF"
set "KOPIEGROOTTE="
for %%F in ("%ARCHIEF%\boeking.tm~") do set "KOPIEGROOTTE=%%~zF"
if not "%GROOTTE%"=="%KOPIEGROOTTE%" goto boeken_mislukt
move /y "%ARCHIEF%\boeking.tm~" "%ARCHIEF%\%NAAM%" >nul 2>&1
if exist "%ARCHIEF%\boeking.tm~" goto boeken_mislukt
if not exist "%ARCHIEF%\%NAAM%" goto boeken_mislukt
echo scan-boeken: levering %LEVERING% geboekt (%LASTERROR% regels) in %NAAM%.
set "MIJN=%LEVERING%"
goto ronde

:leeg
echo scan-boeken: KLAAR - de scanner is leeg en alles is geboekt.
exit /b 0

:niets_nu
echo scan-boeken: nu niets in te lezen (LastError %LASTERROR%); start later opnieuw.
exit /b 2

:te_oud
echo scan-boeken: ALARM - scan.exe te oud of niet gestart (LastError %LASTERROR%, Levering "%LEVERING%").
exit /b 3

:blijft_vollopen
echo scan-boeken: ALARM - de scanner blijft vollopen; start later opnieuw.
exit /b 4

:boeken_mislukt
for %%A in ("%ARCHIEF%") do echo scan-boeken: boeken mislukt (archief %%~fA niet te schrijven?): niets geboekt. De volgende start levert hetzelfde opnieuw.
exit /b 6

:meldingen
echo scan-boeken: MELDINGEN van scan.exe (laat ze aan een mens zien):
type Scan_error.txt
goto :eof

:geen_scan
for %%F in ("%SCAN_EXE%") do echo scan-boeken: %%~fF bestaat niet: niets gedaan.
exit /b 5

:geen_ini
for %%F in ("%WERKMAP%\scan.ini") do echo scan-boeken: %%~fF bestaat niet: niets gedaan.
exit /b 5

:bezig
echo scan-boeken: er loopt al een scan-boeken.cmd in deze werkmap: deze start doet niets.
exit /b 5

:lees_ini
rem LASTERROR, LEVERING en MELDINGEN worden de waarden van LastError,
rem Levering en Meldingen in de sectie [Scanner] van scan.ini (elk de
rem eerste, zoals Windows die ook leest).
set "LASTERROR="
set "LEVERING="
set "MELDINGEN="
set "LE_SECTIE="
set "LE_GEHAD_LASTERROR="
set "LE_GEHAD_LEVERING="
set "LE_GEHAD_MELDINGEN="
for /f "usebackq tokens=1,* delims==" %%a in ("scan.ini") do (
  set "LE_SLEUTEL=%%a"
  set "LE_WAARDE=%%b"
  call :lees_regel
)
goto :eof

:lees_regel
rem Aanhalingstekens worden _, zodat geen waarde de vergelijkingen breekt.
set "LE_SLEUTEL=%LE_SLEUTEL:"=_%"
if "%LE_SLEUTEL:~0,1%"=="[" goto lees_sectie
if not defined LE_SECTIE goto :eof
if defined LE_WAARDE set "LE_WAARDE=%LE_WAARDE:"=_%"
if /i "%LE_SLEUTEL%"=="LastError" call :lees_sleutel LASTERROR
if /i "%LE_SLEUTEL%"=="Levering" call :lees_sleutel LEVERING
if /i "%LE_SLEUTEL%"=="Meldingen" call :lees_sleutel MELDINGEN
goto :eof
:lees_sleutel
if defined LE_GEHAD_%1 goto :eof
set "LE_GEHAD_%1=1"
set "%1=%LE_WAARDE%"
goto :eof
:lees_sectie
set "LE_SECTIE="
if /i "%LE_SLEUTEL%"=="[Scanner]" set "LE_SECTIE=1"
goto :eof
